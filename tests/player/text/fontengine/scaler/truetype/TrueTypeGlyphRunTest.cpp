/*
 * Drives the glyph scaler through its public calls and then looks inside its TrueType state to see
 * how it got there. Most tests build a small synthetic font or read an installed one, wrap it in a
 * fixture that creates the scaler and renders single glyphs, and compare error codes, retry
 * counters, table locks or interpreter storage with expected values. The refused-allocation test
 * sets up a device font and its context by hand instead, since it has to interfere with table
 * copying. Separate test clients count the scaler's allocations and the bitmap's, so a leaked
 * scaler block fails a test at teardown.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host/fonttables/FontTables.h"
#include "player/text/fontengine/FontTestSupport.h"
#include "player/text/fontengine/font/device/FontLibraryContext.h"
#include "player/text/fontengine/font/FontTableReader.h"
#include "player/text/fontengine/scaler/GlyphScaler.h"
#include "player/text/fontengine/scaler/truetype/GlobalGraphicsState.h"
#include "player/text/fontengine/scaler/truetype/LocalGraphicsState.h"
#include "player/text/fontengine/scaler/truetype/ScalerFrameFonts.h"
#include "player/text/fontengine/scaler/truetype/TrueTypeFontPaths.h"
#include "player/text/fontengine/scaler/truetype/TrueTypeGlyphRun.h"
#include "player/text/fontengine/scaler/truetype/UnitScaler.h"

namespace fontengine::test {
namespace truetype_glyph_run_test {

// One in 16.16 fixed point.
constexpr int32_t kOne = 0x10000;

// The scale is 16.16, so 12 pixels per em gives 0xC0000 across and -0xC0000 down. The y scale is
// negated because font units grow upwards and bitmap rows downwards.
GlyphTransform pixelsPerEm(int32_t ppem) { return {ppem << 16, 0, 0, -(ppem << 16), 0, 0}; }

// A scaler over a face, destroyed with it.
struct RunScaler {
    explicit RunScaler(std::vector<uint8_t> bytes, int32_t mode = GlyphScaler::kGrey,
                       int32_t flags = GlyphScaler::kHinting)
        : face(std::move(bytes))
    {
        // Creation may fail on purpose: the error is kept and the scaler left null, so each test
        // decides whether that is expected.
        scaler = createGlyphScaler(&memory, &error, face.font, &output, mode, flags);
    }
    ~RunScaler()
    {
        // The scaler is null here when creation failed or the test has already destroyed it. It
        // has to go before the block count is checked, and before the members it uses are
        // destroyed after this body.
        destroyGlyphScaler(scaler);
        output.free(&output, bitmap.pixels);
        EXPECT_EQ(memory.liveBlocks(), 0u);
    }
    int32_t render(uint32_t glyph, int32_t ppem)
    {
        // A fresh error for each call, so an earlier failure does not show up in a later result.
        // The bitmap is shared between calls and holds the latest image.
        int32_t renderError = 0;
        renderGlyphBitmap(scaler, &renderError, glyph, pixelsPerEm(ppem), &bitmap);
        return renderError;
    }

    // Declared first and so destroyed last: the scaler reads its tables from this font.
    OpenedFont face;
    // Two clients, so that the scaler's own blocks are counted apart from the bitmap's pixels.
    TestClient memory, output;
    int32_t error = 0;
    GlyphScaler* scaler = nullptr;
    GlyphBitmap bitmap;
};

TEST(TrueTypeGlyphRun, MaxpMustBeVersionOneOfAtLeast32Bytes)
{
    const struct {
        const char* name;
        // The table's bytes where a case replaces them; without a value the font builder supplies
        // its own, if the table is present at all.
        std::optional<std::vector<uint8_t>> maxp;
        bool withMaxp;
        int32_t error;
    } cases[] = {
        {"version 1.0", std::nullopt, true, 0},
        {"padded", maxpBytes(MaxpFields{}, 34), true, 0},
        {"version 0.5", std::vector<uint8_t>{0, 0, 0x50, 0, 0, 3}, true, truetyperunerror::kBadMaxp},
        {"cut", maxpBytes(MaxpFields{}, 30), true, truetyperunerror::kBadMaxp},
        {"absent", std::nullopt, false, truetyperunerror::kNoMaxp},
    };
    for (const auto& c : cases) {
        FrameFont font;
        font.maxpTable = c.maxp;
        font.withMaxp = c.withMaxp;
        RunScaler run(font.build());
        EXPECT_EQ(uint32_t(run.error), uint32_t(c.error)) << c.name;
        EXPECT_EQ(run.scaler != nullptr, c.error == 0) << c.name;
    }
}

TEST(TrueTypeGlyphRun, GlyphIdsBeyondTheFontFail)
{
    FrameFont font;
    RunScaler run(font.build());
    ASSERT_NE(run.scaler, nullptr);
    // Glyph 2 is the last one of the default font and has no outline: it renders without error to
    // an empty bitmap. Glyph 3 is the first id past the end.
    EXPECT_EQ(run.render(2, 12), 0);
    EXPECT_EQ(run.bitmap.width * run.bitmap.height, 0);
    EXPECT_EQ(uint32_t(run.render(3, 12)), uint32_t(truetyperunerror::kGlyphOutOfRange));
    // The scaler still works afterwards.
    EXPECT_EQ(run.render(1, 12), 0);
}

TEST(TrueTypeGlyphRun, StemWidthFollowsTheWeightClass)
{
    const struct {
        const char* file;
        int32_t stem;
    } cases[] = {{"DejaVuSans.ttf", 75}, {"DejaVuSans-Bold.ttf", 110}, {"DejaVuSans-ExtraLight.ttf", 50}};
    for (const auto& c : cases) {
        RunScaler run(readFile(besideFont(FONTENGINE_DEJAVU_SANS, c.file)));
        ASSERT_NE(run.scaler, nullptr) << c.file;
        // The stem width is 16.16 as well: 75 is held as 75 * 65536.
        EXPECT_EQ(run.scaler->truetype.stemWidth, c.stem * kOne) << c.file;
    }
}

TEST(TrueTypeGlyphRun, HeldTableRangesUseOneNodeEach)
{
    RunScaler run(readFile(FONTENGINE_DEJAVU_SANS));
    ASSERT_NE(run.scaler, nullptr);
    // Counts the nodes by walking the scaler's linked list of mappings.
    auto nodes = [&run] {
        int n = 0;
        for (TableMapping* node = run.scaler->truetype.mappings; node; node = node->next)
            ++n;
        return n;
    };
    const uint32_t glyf = makeTag('g', 'l', 'y', 'f');
    const void* first = provideTrueTypeTable(glyf, 0, 16, run.scaler);
    const void* second = provideTrueTypeTable(glyf, 0, 16, run.scaler);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Asking twice for the same range is not merged: each request holds a node until it is
    // released.
    EXPECT_EQ(nodes(), 2);
    releaseTrueTypeTable(first, run.scaler);
    EXPECT_NE(provideTrueTypeTable(makeTag('l', 'o', 'c', 'a'), 4, 8, run.scaler), nullptr);
    // One range was released and one added, so the count stays at two.
    EXPECT_EQ(nodes(), 2);
    EXPECT_EQ(provideTrueTypeTable(makeTag('h', 'e', 'a', 'd'), 0, 4, run.scaler), nullptr);
    EXPECT_EQ(uint32_t(run.scaler->truetype.tableError), uint32_t(truetyperunerror::kUnknownTable));
    FontTableReader* reader = getFontTableReader(run.face.font, glyf);
    // The second glyf range has not been released, so the reader is still locked.
    EXPECT_GT(reader->lockCount(), 0);
    // Destruction unlocks what is still held.
    destroyGlyphScaler(run.scaler);
    // Keeps the fixture's destructor from destroying the scaler a second time.
    run.scaler = nullptr;
    EXPECT_EQ(reader->lockCount(), 0);
}

TEST(TrueTypeGlyphRun, ThePreProgramRunsOncePerSizeAndAgainAfterAReopen)
{
    RunScaler run(readFile(FONTENGINE_DEJAVU_SANS));
    ASSERT_NE(run.scaler, nullptr);
    TrueTypeSizeState& tt = run.scaler->truetype;
    ASSERT_EQ(run.render(36, 12), 0);
    // A zero here means the size's saved state is valid and can be reused by the next glyph.
    EXPECT_EQ(tt.input.cacheSlotInvalid[0], 0);
    ASSERT_NE(tt.input.areas[5], nullptr);
    // A mark in the saved storage comes back with the next glyph of the
    // size once a program has written storage: the slot was restored, not
    // made anew.
    auto* block = static_cast<int32_t*>(tt.input.areas[5]);
    // The mark goes into the saved copy, not the live storage, so finding it in the live storage
    // later proves that the copy was restored.
    block[0] = 0x5EED;
    const auto* key = static_cast<const ScalerKey*>(tt.input.areas[0]);
    // Stands in for a program that wrote storage; this flag is what makes the next glyph restore
    // the saved copy.
    key->globalState->cachedStateWritten = 1;
    ASSERT_EQ(run.render(37, 12), 0);
    EXPECT_EQ(key->globalState->storage[0], 0x5EED);
    setRenderMode(run.scaler, &run.error, GlyphScaler::kMono);
    ASSERT_EQ(run.render(37, 12), 0);
    // Changing the mode reopened the hinting, and running the pre-program anew replaced the marked
    // state.
    EXPECT_NE(key->globalState->storage[0], 0x5EED);
}

// Device font tables that tell each table copy to a watcher.
struct WatchedFontTables : host::FontTables {
    std::function<void(uint32_t)> copying;
    host::FontTableData* copyTableForTag(host::PlatformFont* font, uint32_t tag) override
    {
        // The watcher runs before the copy, so it can arrange for an allocation that follows to
        // fail. The check matters because calling an empty std::function throws.
        if (copying)
            copying(tag);
        return host::FontTables::copyTableForTag(font, tag);
    }
};

// A device source copies a table to learn its length. When the copy of
// 'prep' cannot be filed, the glyph fails at opening the hinting rather than
// being hinted without its pre-program; the next glyph asks again.
TEST(TrueTypeGlyphRun, ARefusedAllocationLearningAProgramsLengthFailsTheGlyph)
{
    WatchedFontTables tables;
    tables.configure({FONTENGINE_LIBERATION_SANS});
    // Installed globally while the object is local to this test, so it has to be uninstalled
    // before the test returns.
    host::FontTables::install(&tables);
    TestClient client, memory, output;
    int32_t error = 0;
    FontLibraryContext* context = createFontLibraryContext(&client, &error);
    const std::u16string name = u"Arial";
    FontObject* font = resolveDeviceFont(
        &error, context, {reinterpret_cast<const uint16_t*>(name.data()), int32_t(name.size()), 0, 0});
    ASSERT_NE(font, nullptr);
    GlyphScaler* scaler = createGlyphScaler(&memory, &error, font, &output, GlyphScaler::kGrey, GlyphScaler::kHinting);
    ASSERT_NE(scaler, nullptr);
    // Set after the scaler exists, so that creation is undisturbed. When 'prep' is about to be
    // copied, the client's very next request is made to fail.
    tables.copying = [&client](uint32_t tag) {
        if (tag == makeTag('p', 'r', 'e', 'p'))
            client.failRequest(client.requests() + 1);
    };
    GlyphBitmap bitmap;
    int32_t renderError = 0;
    renderGlyphBitmap(scaler, &renderError, 36, pixelsPerEm(12), &bitmap);
    EXPECT_EQ(uint32_t(renderError), uint32_t(truetyperunerror::kHintingOpen));
    tables.copying = nullptr;
    renderError = 0;
    renderGlyphBitmap(scaler, &renderError, 36, pixelsPerEm(12), &bitmap);
    EXPECT_EQ(renderError, 0);
    const auto* key = static_cast<const ScalerKey*>(scaler->truetype.input.areas[0]);
    // The retry learned the pre-program's length, so the failed attempt was not remembered as an
    // absent program.
    EXPECT_GT(key->globalState->programLengths[0], 0);
    output.free(&output, bitmap.pixels);
    // The scaler goes before the context that owns its font, and both before the block counts are
    // read.
    destroyGlyphScaler(scaler);
    destroyFontLibraryContext(context);
    host::FontTables::install(nullptr);
    EXPECT_EQ(memory.liveBlocks(), 0u);
    EXPECT_EQ(client.liveBlocks(), 0u);
}

TEST(TrueTypeGlyphRun, AtOnePixelPerEmNoProgramRuns)
{
    RunScaler run(readFile(FONTENGINE_DEJAVU_SANS));
    ASSERT_NE(run.scaler, nullptr);
    for (uint32_t glyph : {36u, 68u, 134u}) {
        // Cleared before each glyph so that the flags tested below come from this render.
        run.scaler->truetype.resultFlags = 0;
        EXPECT_EQ(run.render(glyph, 1), 0);
        EXPECT_EQ(run.scaler->truetype.resultFlags & (kProgramFailedFlag | kGlyphProgramFailedFlag), 0);
    }
}

TEST(TrueTypeUnitScaler, KindsBySizeAndUnitsPerEm)
{
    // At 12 pixels an em is 12 * 64 = 768 in 26.6. The 1024 and 2048 unit ems take the shift, 1000
    // at a whole size the division. 0xC6666 is about 12.4 pixels, so the general kind gives 793.6,
    // rounded to 794; 33 units of 1024 give 24.75, rounded to 25.
    const struct {
        int32_t scale, unitsPerEm, kind;
        int32_t units, pixels; // 26.6
    } cases[] = {
        {12 * kOne, 2048, kShiftScaler, 2048, 768},
        {12 * kOne, 1000, kDivideScaler, 1000, 768},
        {12 * kOne, 1000, kDivideScaler, -500, -384},
        {0xC6666, 1000, kGeneralScaler, 1000, 794},
        {12 * kOne, 1024, kShiftScaler, 33, 25},
    };
    for (const auto& c : cases) {
        const UnitScaler scaler = makeUnitScaler(c.scale, c.unitsPerEm);
        EXPECT_EQ(scaler.kind, c.kind) << c.scale << "/" << c.unitsPerEm;
        EXPECT_EQ(scaleUnits(scaler, c.units), c.pixels) << c.scale << "/" << c.unitsPerEm;
    }
}

// Fits the scaler asks to repeat: without the hinting requirement when
// the glyph's program moved nothing along the plain axis (-20), at twice
// the scale when the outline is too dense for the size (-19).
TEST(TrueTypeGlyphRun, RetriesTheScalerAsksFor)
{
    std::vector<GlyphPoint> zigzag;
    // Twelve points swinging between x 0 and 1000 while climbing 60 units each: many features
    // within few pixels at size 10.
    for (int32_t i = 0; i < 12; ++i)
        zigzag.push_back({i % 2 ? 1000 : 0, 60 * i});
    FrameFont font;
    font.maxp.maxPoints = 16;
    font.maxp.maxStackElements = 4;
    // The first glyph's program pushes a zero and pops it again, so it runs but moves no point.
    // The second has no program, just the dense outline.
    font.glyphs = {simpleGlyph({{{0, 0}, {0, 500}, {500, 500}, {500, 0}}}, {0xB0, 0, 0x21}), simpleGlyph({zigzag})};
    RunScaler run(font.build());
    ASSERT_NE(run.scaler, nullptr);
    TrueTypeSizeState& tt = run.scaler->truetype;
    EXPECT_EQ(run.render(0, 10), 0);
    EXPECT_EQ(tt.retryCounter, 0);
    EXPECT_EQ(run.render(1, 10), 0);
    EXPECT_EQ(tt.retryCounter, 1);
    // The doubled scale lasts for the retry alone; factor and flag are back at rest once the glyph
    // is done.
    EXPECT_EQ(tt.retryFactor, 1);
    EXPECT_EQ(tt.input.enlargedRetry, 0);
    // The same glyph above 32 pixels is not measured.
    EXPECT_EQ(run.render(1, 40), 0);
    EXPECT_EQ(tt.retryCounter, 1);
}

TEST(TrueTypeGlyphRun, AFailingFontProgramLeavesGlyphsUnhinted)
{
    FrameFont font;
    font.fpgm = {0x01}; // SVTCA: not allowed in the font program
    font.glyphs = {simpleGlyph({{{0, 0}, {0, 500}, {500, 500}, {500, 0}}})};
    RunScaler run(font.build());
    ASSERT_NE(run.scaler, nullptr);
    // A failing font program is not an error of the glyph: rendering succeeds, and the inhibited
    // flag below is what reports the lost hinting.
    EXPECT_EQ(run.render(0, 12), 0);
    EXPECT_EQ(run.scaler->truetype.resultFlags & kGridFittingInhibitedFlag, kGridFittingInhibitedFlag);
    EXPECT_GT(run.bitmap.width, 0);
}

} // namespace truetype_glyph_run_test
} // namespace fontengine::test
