/*
 * Plays the part of a scaler client: it builds small fonts, calls the scaler's entry points and
 * checks error codes, state bits, area sizes and loaded points. ScalerFrame owns the font, the
 * memory areas and the input and output records, and passes one shared error through the calls.
 * Opening reports the area sizes, the areas are allocated from them, then come a transformation
 * and the glyphs. CountingTableService answers the scaler's table requests and remembers each copy
 * until it is released, so a test can tell that an exit, failed or not, gave back what it took.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <optional>
#include <vector>

#include "player/text/fontengine/FontTestSupport.h"
#include "player/text/fontengine/SfntBuilder.h"
#include "player/text/fontengine/font/FontTableReader.h"
#include "player/text/fontengine/scaler/truetype/GlobalGraphicsState.h"
#include "player/text/fontengine/scaler/truetype/GlyphElement.h"
#include "player/text/fontengine/scaler/truetype/PointZone.h"
#include "player/text/fontengine/scaler/truetype/ScalerFragments.h"
#include "player/text/fontengine/scaler/truetype/ScalerFrameFonts.h"
#include "player/text/fontengine/scaler/truetype/TrueTypeScaler.h"
#include "player/text/fontengine/scaler/truetype/UnitScaler.h"

namespace fontengine::test {
namespace {

// Hands out copies of table bytes, counts what is still out, and can refuse
// one table.
struct CountingTableService {
    // Not owned: this is the font inside the frame's OpenedFont, which must outlive the service's
    // use of it.
    const FontObject* font = nullptr;
    // Compared with the requested tag, so a table that exists is answered with null, just as a
    // missing one is. It can be set between calls to let open succeed and a later fetch fail.
    uint32_t refusedTag = 0;
    // Counts successful requests and is not lowered by a release, so an unchanged value after a
    // call proves that the call fetched nothing.
    int32_t served = 0;
    // The key is the address of the copy's first byte, the same pointer the scaler got. An empty
    // map means nothing is still held.
    std::map<const void*, std::vector<uint8_t>> outstanding;

    static const void* get(uint32_t tag, uint32_t offset, uint32_t length, void* clientValue)
    {
        auto* self = static_cast<CountingTableService*>(clientValue);
        FontTableReader* reader = getFontTableReader(self->font, tag);
        if (tag == self->refusedTag || !reader)
            return nullptr;
        std::vector<uint8_t> bytes(length);
        int32_t error = 0;
        for (uint32_t i = 0; i < length; ++i)
            bytes[i] = uint8_t(reader->readU8(&error, int64_t(offset) + i));
        ++self->served;
        // Taken before the move below. Moving a vector hands over its buffer, so this address
        // still points at the bytes once the map owns them.
        const void* fragment = bytes.data();
        self->outstanding.emplace(fragment, std::move(bytes));
        return fragment;
    }
    // Erasing the entry frees the copy. An address that is not in the map, such as null, leaves
    // the map unchanged.
    static void release(const void* fragment, void* clientValue)
    {
        static_cast<CountingTableService*>(clientValue)->outstanding.erase(fragment);
    }
};

// A client of the scaler calls with areas of the reported sizes.
class ScalerFrame {
public:
    explicit ScalerFrame(const FrameFont& font) : ScalerFrame(font.build()) {}
    // The input record keeps addresses of this object's own members (matrix, service,
    // cacheClient), so a frame must be used where it was built; a copy would still point into the
    // first one.
    explicit ScalerFrame(std::vector<uint8_t> bytes) : opened(std::move(bytes))
    {
        service.font = opened.font;
        // The key's size is known before opening, unlike the other two areas. Whole 8-byte words
        // give the alignment, and the extra word rounds up: 20 bytes would give 20 / 8 + 1 = 3
        // words, or 24 bytes.
        keyArea.resize(scalerKeySize() / 8 + 1);
        input.areas[kKeyArea] = keyArea.data();
        input.getFragment = &CountingTableService::get;
        input.releaseFragment = &CountingTableService::release;
        input.clientValue = &service;
        input.font = opened.font;
        input.glyphIndex = 0xFFFF;
        input.matrix = matrix;
        input.xResolution = input.yResolution = 1;
        input.pointSize = 72 << 16;
        input.pixelDiameter = 92682;
        input.client = &cacheClient;
        input.cacheSlotInvalid[0] = input.cacheSlotInvalid[1] = 1;
    }

    // Fills output.areaSizes and the offsets into the font area, which allocateAreas and
    // globalState depend on.
    void open() { scalerOpenFont(&error, &input, &output); }
    // Belongs after open, which reports the sizes. Before it the sizes are zero and each area
    // still gets one word, so the pointers are not null and a test reaches the check of the call
    // order instead of the one for areas.
    void allocateAreas()
    {
        workArea.assign(output.areaSizes[kWorkArea] / 8 + 1, 0);
        fontArea.assign(output.areaSizes[kFontArea] / 8 + 1, 0);
        input.areas[kWorkArea] = workArea.data();
        input.areas[kFontArea] = fontArea.data();
    }
    // Reads the matrix through the pointer in the input, so a test that wants another size changes
    // the matrix before this call.
    void transform() { scalerNewTransformation(&error, &input, &output); }
    void newGlyph(uint16_t glyph)
    {
        input.glyphIndex = glyph;
        scalerNewGlyph(&error, &input, &output);
    }
    // Does not stop at an error between the steps; callers look at error afterwards.
    void openAndTransform()
    {
        open();
        allocateAreas();
        transform();
    }
    // Loads and finishes a glyph without a sink; the scaler's result code.
    int32_t fit(uint16_t glyph, bool gridFit)
    {
        // The result of loading is not checked here: fitting runs either way and its return value
        // is what the tests compare.
        newGlyph(glyph);
        FinishRequest request;
        // 1.0 in 16.16 on the diagonal, so the finished points stay at the size the transformation
        // gave them.
        request.outputMatrix[0] = request.outputMatrix[3] = 0x10000;
        return scalerFitGlyph(&error, &input, &output, gridFit, request);
    }
    ~ScalerFrame()
    {
        // These two areas are not vectors of this frame, so they go back through the client that
        // the input named. The destructor body runs before the members are destroyed, so
        // cacheClient is still alive.
        for (int32_t slot : {5, 6})
            cacheClient.free(&cacheClient, input.areas[slot]);
    }
    // A view of the raw key area, meaningful once open has written to it.
    const ScalerKey& key() const { return *reinterpret_cast<const ScalerKey*>(keyArea.data()); }
    // A view into the font area at the offset that open reported, so it needs allocateAreas and a
    // transformation first. Allocating again may move the area and leave an old reference
    // dangling.
    const GlobalGraphicsState& globalState() const
    {
        return *reinterpret_cast<const GlobalGraphicsState*>(reinterpret_cast<const uint8_t*>(fontArea.data()) +
                                                               output.globalStateOffset);
    }

    OpenedFont opened;
    TestClient cacheClient;
    CountingTableService service;
    std::vector<uint64_t> keyArea, workArea, fontArea;
    // 12 pixels per em.
    int32_t matrix[9] = {12 << 16, 0, 0, 0, 12 << 16, 0, 0, 0, 1 << 30};
    ScalerInput input{};
    ScalerOutput output{};
    // Shared by all calls of the frame. A test that goes on after a failure sets it back to zero
    // itself.
    int32_t error = 0;
};

// Points in range still fail open: a zone of 65,535 points outgrows the
// work area. Contours in range open.
TEST(TrueTypeScalerFrame, PointAndContourMaximaAtTheirLimits)
{
    // 65527 is the largest point count in range because a zone holds eight points more than the
    // glyph: 65527 + 8 = 65535, the most that 16 bits can count.
    struct Case {
        // A pointer to member lets one loop set a different limit in each row.
        uint16_t MaxpFields::*field;
        uint16_t value;
        bool inRange;
        int32_t expected;
    } cases[] = {
        {&MaxpFields::maxPoints, 65527, true, kScalerBadFontData},
        {&MaxpFields::maxPoints, 65528, false, kScalerBadFontData},
        {&MaxpFields::maxCompositePoints, 65527, true, kScalerBadFontData},
        {&MaxpFields::maxCompositePoints, 65528, false, kScalerBadFontData},
        {&MaxpFields::maxContours, 0x7FFF, true, 0},
        {&MaxpFields::maxContours, 0x8000, false, kScalerBadFontData},
        {&MaxpFields::maxCompositeContours, 0x7FFF, true, 0},
        {&MaxpFields::maxCompositeContours, 0x8000, false, kScalerBadFontData},
    };
    for (const Case& c : cases) {
        MaxpFields fields;
        fields.*c.field = c.value;
        FrameFont font;
        font.maxpTable = maxpBytes(fields);
        ScalerFrame frame(font);
        frame.open();
        // In the point rows both sides of the limit end in the same error, so the range check is
        // asked directly. This relies on open leaving the 'maxp' copy in the key even when it
        // fails.
        EXPECT_EQ(maxpLimitsInRange(frame.key().maxp), c.inRange) << c.value;
        EXPECT_EQ(frame.error, c.expected) << c.value;
    }
}

TEST(TrueTypeScalerFrame, UnitsPerEmFrom16To16384)
{
    // Both limits are inclusive, and each is paired with its nearest refused neighbour.
    const std::pair<uint32_t, int32_t> cases[] = {{15, kScalerBadUnitsPerEm}, {16, 0}, {16384, 0},
                                                  {16385, kScalerBadUnitsPerEm}};
    for (auto [unitsPerEm, expected] : cases) {
        FrameFont font;
        font.unitsPerEm = unitsPerEm;
        ScalerFrame frame(font);
        frame.open();
        EXPECT_EQ(frame.error, expected) << unitsPerEm;
    }
}

// Stack elements add 4 bytes each, so a work area of exactly 512,000 bytes
// can be reached.
TEST(TrueTypeScalerFrame, WorkAreaAbove512000BytesRefused)
{
    FrameFont font;
    // Points must fill much of the area because the stack count has 16 bits. Each point takes 26
    // bytes, so 10008 points take 260208, and fewer than 63000 stack cells fill the rest. With the
    // 10 points of the default font the rest would need more than 65535 cells.
    font.maxp.maxPoints = 10000;
    font.maxp.maxStackElements = 1;
    ScalerFrame probe(font);
    probe.open();
    ASSERT_EQ(probe.error, 0);
    const uint32_t base = probe.output.areaSizes[kWorkArea];
    // If the layout changes so that the gap is no multiple of 4, the exact limit cannot be hit and
    // the test stops here instead of checking a nearby size.
    ASSERT_EQ((512000 - base) % 4, 0u);
    // The probe's size already contains one stack cell, hence the 1 added to the cells that fill
    // the gap.
    const uint16_t fitting = uint16_t(1 + (512000 - base) / 4);
    for (auto [stack, expected] : {std::pair{fitting, 0}, {uint16_t(fitting + 1), int32_t(kScalerBadFontData)}}) {
        font.maxp.maxStackElements = stack;
        ScalerFrame frame(font);
        frame.open();
        EXPECT_EQ(frame.error, expected) << stack;
        if (!expected) {
            EXPECT_EQ(frame.output.areaSizes[kWorkArea], 512000u);
        }
    }
}

TEST(TrueTypeScalerFrame, AreaSizesFollowTheLayout)
{
    FrameFont font;
    font.maxp.maxStorage = 3;
    font.maxp.maxFunctionDefs = 2;
    font.maxp.maxInstructionDefs = 1;
    font.maxp.maxStackElements = 7;
    // Ten table bytes are five 16-bit entries, and each becomes a 4-byte scaled value: the 20
    // bytes in the sum below.
    font.cvt.assign(10, 0);
    // The five bytes here and the three of the pre-program are the 5 + 3 in the twilight offset
    // below; a change of either program must be carried over there.
    font.fpgm = {0xB0, 1, 0x2C, 0x2D, 0xB0};
    font.prep = {0xB0, 0, 0x1F};
    ScalerFrame frame(font);
    frame.open();
    ASSERT_EQ(frame.error, 0);

    // storage 12, definitions 16 + 8, CVT 20: 56, already a multiple of 8.
    EXPECT_EQ(frame.output.globalStateOffset, 56u);
    // The programs' bytes follow the state record, and adding 7 before clearing the low three bits
    // rounds up to a multiple of 8: 61 would become 64, while 64 stays.
    const uint32_t twilight = (56 + uint32_t(sizeof(GlobalGraphicsState)) + 5 + 3 + 7) & ~7u;
    EXPECT_EQ(frame.output.twilightZoneOffset, twilight);
    // No twilight points: one contour's 5 bytes, kept at 4-byte alignment; the
    // whole is then stretched to 1024 bytes past the CVT's start at 36.
    EXPECT_EQ(frame.output.areaSizes[kFontArea], std::max(twilight + uint32_t(sizeof(PointZone)) + 8, 36u + 1024) + 4);

    // Two zone headers; 18 points and 3 contours: 18 + 15 -> 36, + 24 * 18 + 18
    // -> 488; a free list of 5 words -> 20, to 8; 5 elements; 7 stack cells.
    const uint32_t zones = 2 * uint32_t(sizeof(PointZone));
    // The point data is counted once, however many zone headers there are. The sum is rounded up
    // to 8 so that the elements start aligned.
    const uint32_t pool = (zones + 488 + 20 + 7) & ~7u;
    EXPECT_EQ(frame.output.areaSizes[kWorkArea], pool + 5 * uint32_t(sizeof(GlyphElement)) + 28 + 4);
    EXPECT_EQ(frame.output.areaSizes[kKeyArea], scalerKeySize());
}

TEST(TrueTypeScalerFrame, TwilightPointsAndDeepCompositesGrowTheAreas)
{
    FrameFont font;
    // The zone's data comes to 48 + 1000 = 1048 bytes. That ends more than 1024 bytes past the
    // CVT's start, so the stretching seen with an empty twilight zone adds nothing here.
    font.maxp.maxTwilightPoints = 40;
    font.maxp.maxComponentDepth = 3;
    font.maxp.maxComponentElements = 6;
    ScalerFrame frame(font);
    frame.open();
    ASSERT_EQ(frame.error, 0);
    // 40 flags + 5 contour bytes -> 48; 24 * 40 + 40 touch flags.
    EXPECT_EQ(frame.output.areaSizes[kFontArea], frame.output.twilightZoneOffset + sizeof(PointZone) + 1048 + 4);
    // Four zone headers; an element pool of 4 + 6.
    const uint32_t zones = 4 * uint32_t(sizeof(PointZone));
    // Ten elements need ten words of free list, 40 bytes. The 488 bytes of point data stay as they
    // were, since the point and contour limits have not changed.
    const uint32_t pool = (zones + 488 + 40 + 7) & ~7u;
    EXPECT_EQ(frame.output.areaSizes[kWorkArea], pool + 10 * uint32_t(sizeof(GlyphElement)) + 4 + 4);
}

TEST(TrueTypeScalerFrame, UnplaceableTablesCountAsAbsent)
{
    MaxpCopy maxp{};
    ProgramTableLengths none{0, 0, 0};
    // The reference layout of a font with no tables, to which a layout with a dropped CVT must be
    // equal.
    const ScalerAreaLayout plain = layOutScalerAreas(maxp, none);
    const struct {
        ProgramTableLengths lengths;
        ProgramTableLengths kept;
    } cases[] = {
        {{0x7FFFFFF, 0, 0}, {0x7FFFFFF, 0, 0}},
        {{0x8000000, 0, 0}, {0, 0, 0}},
        {{0, 0xFFFFFFF0u, 0}, {0, 0, 0}},
        {{0, 0, 0xFFFFFFF0u}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        // A working copy, since the layout call sets the length of a table it cannot place to zero
        // in its argument.
        ProgramTableLengths lengths = c.lengths;
        const ScalerAreaLayout layout = layOutScalerAreas(maxp, lengths);
        EXPECT_EQ(lengths.cvt, c.kept.cvt);
        EXPECT_EQ(lengths.fpgm, c.kept.fpgm);
        EXPECT_EQ(lengths.prep, c.kept.prep);
        // A CVT that is kept takes room ahead of the twilight zone and moves it, so the comparison
        // applies where the CVT is absent or dropped.
        if (!c.kept.cvt) {
            EXPECT_EQ(layout.twilightZone, plain.twilightZone);
        }
    }
}

TEST(TrueTypeScalerFrame, FontWithoutCvtOrProgramsOpens)
{
    ScalerFrame frame{FrameFont{}};
    frame.openAndTransform();
    ASSERT_EQ(frame.error, 0);
    // Index 0 is the pre-program ('prep') and index 1 the font program ('fpgm').
    EXPECT_EQ(frame.globalState().programLengths[0], 0);
    EXPECT_EQ(frame.globalState().programLengths[1], 0);
    // CVT reads below index 256 stay inside the font area.
    EXPECT_GE(frame.output.areaSizes[kFontArea], uint32_t(frame.globalState().scaledCvt -
                                                          reinterpret_cast<int32_t*>(frame.fontArea.data())) *
                                                         4 + 1024);
    // Having no programs is no hinting failure, whereas a program that exists but is refused sets
    // a flag.
    EXPECT_EQ(frame.key().resultFlags, 0);
}

TEST(TrueTypeScalerFrame, CallsOutOfOrderOrWithoutAreasOrCallbacks)
{
    struct Case {
        const char* name;
        // Lambdas without captures convert to a plain function pointer, so a row can hold its own
        // sequence of calls.
        void (*run)(ScalerFrame&);
        int32_t expected;
    } cases[] = {
        {"no key area", [](ScalerFrame& f) { f.input.areas[kKeyArea] = nullptr; f.open(); }, kScalerNoKeyArea},
        {"no getFragment", [](ScalerFrame& f) { f.input.getFragment = nullptr; f.open(); }, kScalerNoGetFragment},
        {"no releaseFragment", [](ScalerFrame& f) { f.input.releaseFragment = nullptr; f.open(); },
         kScalerNoReleaseFragment},
        {"transformation before open", [](ScalerFrame& f) { f.allocateAreas(); f.transform(); }, kScalerOutOfSequence},
        {"glyph before transformation", [](ScalerFrame& f) { f.open(); f.allocateAreas(); f.newGlyph(0); },
         kScalerOutOfSequence},
        {"transformation without work area",
         [](ScalerFrame& f) { f.open(); f.allocateAreas(); f.input.areas[kWorkArea] = nullptr; f.transform(); },
         kScalerNoWorkOrFontArea},
        {"transformation without font area",
         [](ScalerFrame& f) { f.open(); f.allocateAreas(); f.input.areas[kFontArea] = nullptr; f.transform(); },
         kScalerNoWorkOrFontArea},
        {"glyph without work area",
         [](ScalerFrame& f) { f.openAndTransform(); f.input.areas[kWorkArea] = nullptr; f.newGlyph(0); },
         kScalerNoWorkOrFontArea},
        {"glyph id numGlyphs", [](ScalerFrame& f) { f.openAndTransform(); f.newGlyph(3); }, kScalerGlyphOutOfRange},
        {"last glyph", [](ScalerFrame& f) { f.openAndTransform(); f.newGlyph(2); }, 0},
        {"transformation after a glyph", [](ScalerFrame& f) { f.openAndTransform(); f.newGlyph(1); f.transform(); },
         0},
    };
    for (const Case& c : cases) {
        // A new frame for each row, because the state bits, the error and nulled areas or
        // callbacks would otherwise carry over.
        ScalerFrame frame{FrameFont{}};
        c.run(frame);
        EXPECT_EQ(frame.error, c.expected) << c.name;
        EXPECT_TRUE(frame.service.outstanding.empty()) << c.name;
    }
}

TEST(TrueTypeScalerFrame, StateBitsFollowTheCalls)
{
    ScalerFrame frame{FrameFont{}};
    frame.open();
    // Opening gives 2, the transformation adds 4 and a loaded glyph adds 8, so the values run 2, 2
    // + 4 = 6 and 6 + 8 = 14.
    EXPECT_EQ(frame.key().state, 2u);
    frame.allocateAreas();
    frame.transform();
    EXPECT_EQ(frame.key().state, 6u);
    frame.newGlyph(1);
    EXPECT_EQ(frame.key().state, 14u);
    EXPECT_EQ(frame.output.glyphIndex, 1);
    frame.transform();
    // A new transformation takes the glyph bit away again but leaves the other two.
    EXPECT_EQ(frame.key().state, 6u);
    EXPECT_EQ(frame.error, 0);
}

TEST(TrueTypeScalerFrame, ProgramsCopiedOnceAndEveryFragmentReleased)
{
    FrameFont font;
    font.fpgm = {0xB0, 1, 0x2C, 0x2D};
    font.prep = {0xB0, 0, 0x1F};
    ScalerFrame frame(font);
    frame.open();
    // The one fragment is 'maxp', the table whose refusal makes open fail in MaxpAccess. The
    // programs wait until there is a font area to copy them into.
    EXPECT_EQ(frame.service.served, 1);
    EXPECT_TRUE(frame.service.outstanding.empty());
    frame.allocateAreas();
    frame.transform();
    ASSERT_EQ(frame.error, 0);
    EXPECT_EQ(frame.service.served, 3);
    EXPECT_TRUE(frame.service.outstanding.empty());
    const GlobalGraphicsState& state = frame.globalState();
    // Stops the test on a wrong length, since the comparisons below read that many bytes from each
    // copy.
    ASSERT_EQ(state.programLengths[1], 4);
    ASSERT_EQ(state.programLengths[0], 3);
    EXPECT_EQ(std::memcmp(state.programs[1], font.fpgm.data(), 4), 0);
    EXPECT_EQ(std::memcmp(state.programs[0], font.prep.data(), 3), 0);
    frame.transform();
    // Still 3: a second transformation works from the copies in the font area.
    EXPECT_EQ(frame.service.served, 3);
}

// A refused program would leave its copy unfilled; it counts as absent and
// hinting is marked as failed.
TEST(TrueTypeScalerFrame, RefusedProgramCountsAsAbsent)
{
    for (uint32_t tag : {makeTag('f', 'p', 'g', 'm'), makeTag('p', 'r', 'e', 'p')}) {
        FrameFont font;
        font.fpgm = {0xB0, 1, 0x2C, 0x2D};
        font.prep = {0xB0, 0, 0x1F};
        // The font program defines function number 1, so there must be room for two definitions, 0
        // and 1.
        font.maxp.maxFunctionDefs = 2;
        ScalerFrame frame(font);
        frame.service.refusedTag = tag;
        frame.openAndTransform();
        EXPECT_EQ(frame.error, 0);
        const int program = tag == makeTag('p', 'r', 'e', 'p') ? 0 : 1;
        EXPECT_EQ(frame.globalState().programLengths[program], 0);
        EXPECT_GT(frame.globalState().programLengths[1 - program], 0);
        // Compared as a whole, so the program-failed flag must stay clear: a program that could
        // not be fetched is told apart from one that ran and failed.
        EXPECT_EQ(frame.key().resultFlags, kHintingFailedFlag);
        EXPECT_TRUE(frame.service.outstanding.empty());
    }
}

TEST(TrueTypeScalerFrame, MaxpAccess)
{
    struct Case {
        const char* name;
        size_t length;
        bool refused;
        bool present;
        int32_t expected;
    } cases[] = {
        {"32 bytes", 32, false, true, 0},
        {"padded to 40", 40, false, true, 0},
        {"31 bytes", 31, false, true, kScalerTableTooShort},
        {"6 bytes", 6, false, true, kScalerTableTooShort},
        {"absent", 32, false, false, kScalerTableTooShort},
        {"refused", 32, true, true, kScalerNullFragment},
    };
    for (const Case& c : cases) {
        FrameFont font;
        // 32 bytes is the full version 1.0 table. The 6-byte form of version 0.5 has no limits for
        // hinting, and this scaler refuses it.
        font.maxpTable = maxpBytes(font.maxp, c.length);
        font.withMaxp = c.present;
        ScalerFrame frame(font);
        if (c.refused)
            frame.service.refusedTag = makeTag('m', 'a', 'x', 'p');
        frame.open();
        EXPECT_EQ(frame.error, c.expected) << c.name;
        EXPECT_TRUE(frame.service.outstanding.empty()) << c.name;
        // After a failure the copy is not looked at. The 10 is the point limit of the default
        // FrameFont.
        if (!c.expected) {
            EXPECT_EQ(frame.key().maxp.maxPoints, 10) << c.name;
        }
    }
}

TEST(TrueTypeScalerFrame, FragmentRequests)
{
    struct Case {
        const char* name;
        ScalerTable table;
        // Offset and length must lie inside the table even for an optional one. The wrapping row
        // adds up to 1 in 32 bits (0xFFFFFFFF + 2), so comparing that sum with the table's 4 bytes
        // would wrongly accept it.
        uint32_t offset, length;
        bool required, refused;
        int32_t expected;
        bool served;
    } cases[] = {
        {"whole table", kFpgm, 0, 4, true, false, 0, true},
        {"tail", kFpgm, 3, 1, false, false, 0, true},
        {"one past the end", kFpgm, 3, 2, false, false, kScalerTableTooShort, false},
        {"offset past the end", kFpgm, 5, 0, false, false, kScalerTableTooShort, false},
        {"wrapping", kFpgm, 0xFFFFFFFFu, 2, false, false, kScalerTableTooShort, false},
        {"absent, optional", kPrep, 0, 1, false, false, 0, false},
        {"absent, required", kPrep, 0, 1, true, false, kScalerTableTooShort, false},
        {"refused, optional", kFpgm, 0, 4, false, true, 0, false},
        {"refused, required", kFpgm, 0, 4, true, true, kScalerNullFragment, false},
    };
    for (const Case& c : cases) {
        FrameFont font;
        font.fpgm = {0xB0, 1, 0x2C, 0x2D};
        ScalerFrame frame(font);
        // The fetch gets nothing but the key and the request, so the key must have been filled by
        // open first.
        frame.open();
        ASSERT_EQ(frame.error, 0);
        // Set after open, so the refusal meets the fetch below.
        if (c.refused)
            frame.service.refusedTag = makeTag('f', 'p', 'g', 'm');
        const uint8_t* fragment = fetchScalerFragment(&frame.error, &frame.key(), c.table, c.offset, c.length, c.required);
        EXPECT_EQ(frame.error, c.expected) << c.name;
        // An optional table that is absent or refused gives null with no error, so a caller has to
        // test the pointer and not just the error.
        EXPECT_EQ(fragment != nullptr, c.served) << c.name;
        if (fragment) {
            EXPECT_EQ(fragment[0], font.fpgm[c.offset]) << c.name;
        }
        releaseScalerFragment(&frame.key(), fragment);
        EXPECT_TRUE(frame.service.outstanding.empty()) << c.name;
    }
}

} // namespace
} // namespace fontengine::test

namespace fontengine::test {
namespace scaler_frame_size_test {

// x 20 px and y 10 px: the CVT stays in x units and y reads it at half.
TEST(TrueTypeScalerFrame, NonSquareSizeKeepsTheCvtInTheLargerAxisUnits)
{
    FrameFont font;
    // Two big-endian 16-bit entries, 100 and 200 font units.
    font.cvt = {0, 100, 0, 200};
    ScalerFrame frame(font);
    frame.matrix[0] = 20 << 16;
    frame.matrix[4] = 10 << 16;
    frame.openAndTransform();
    ASSERT_EQ(frame.error, 0);
    const GlobalGraphicsState& state = frame.globalState();
    EXPECT_EQ(state.cvtAxisFactor[0], 0x10000);
    // 10 / 20 = 0.5, which is 0x8000 in 16.16: the factor that takes a CVT value from x units to y
    // units.
    EXPECT_EQ(state.cvtAxisFactor[1], 0x8000);
    EXPECT_EQ(state.square, 0);
    EXPECT_EQ(state.pixelsPerEm, 20);
    EXPECT_EQ(state.cvtUnitScaler.scale, state.unitScaler[0].scale);
    EXPECT_EQ(state.getInfoTransformBits, 2); // stretched, not rotated
}

// 'head' flags bit 3 rounds the scales to whole pixels: 12.4 pixels per em
// hint and scale as 12.
TEST(TrueTypeScalerFrame, RoundedScalesForFontsThatAskForThem)
{
    for (bool round : {false, true}) {
        FrameFont font;
        std::vector<uint8_t> bytes = font.build();
        // An sfnt file has its table count in bytes 4 and 5, high byte first. The 16-byte table
        // records start at byte 12, with the tag first and the table's offset at byte 8 of the
        // record.
        const uint32_t tables = uint32_t(bytes[4] << 8 | bytes[5]);
        for (uint32_t t = 0; t < tables && round; ++t) {
            const uint8_t* record = bytes.data() + 12 + 16 * t;
            if (std::memcmp(record, "head", 4) == 0) {
                const uint32_t offset = uint32_t(record[8]) << 24 | uint32_t(record[9]) << 16 | record[10] << 8 | record[11];
                // The flags are the 16-bit value at byte 16 of 'head', so bit 3 sits in the low
                // byte at 17.
                bytes[offset + 17] |= 0x08;
            }
        }
        ScalerFrame frame(std::move(bytes));
        frame.matrix[0] = frame.matrix[4] = 0xC6666; // 12.4
        frame.openAndTransform();
        ASSERT_EQ(frame.error, 0);
        const GlobalGraphicsState& state = frame.globalState();
        EXPECT_EQ(state.unroundedScale[1], 0xC6666);
        EXPECT_EQ(state.scale[1], round ? 12 << 16 : 0xC6666);
        const UnitScaler twelve = makeUnitScaler(12 << 16, 1000);
        // Without the flag the two scalers must differ, so the comparison is held against round
        // and checks both outcomes.
        EXPECT_EQ(state.unitScaler[1].kind == twelve.kind && state.unitScaler[1].scale == twelve.scale, round);
    }
}

} // namespace scaler_frame_size_test
} // namespace fontengine::test

namespace fontengine::test {
namespace scaler_frame_glyph_test {

// Goes up the left side first, which is clockwise with y upwards. Point 2 is the corner opposite
// the start, and ComponentPlacement relies on that order.
std::vector<GlyphPoint> square(int32_t x, int32_t y, int32_t side)
{
    return {{x, y}, {x, y + side}, {x + side, y + side}, {x + side, y}};
}

// Glyph data as the loader checks it, one crafted glyph per case.
TEST(TrueTypeGlyphLoading, CraftedGlyphsAndTheirCodes)
{
    std::vector<uint8_t> reversedBox = simpleGlyph({square(0, 0, 10)});
    // The high byte of xMax: 10 turns into 0xFF0A, which is -246 as a signed value.
    reversedBox[6] = 0xFF; // xMax below xMin
    std::vector<uint8_t> badContours = simpleGlyph({square(0, 0, 10)});
    badContours[0] = 0xFF, badContours[1] = 0xFE; // -2
    std::vector<uint8_t> cutCoordinates = simpleGlyph({square(0, 0, 10)});
    cutCoordinates.resize(cutCoordinates.size() - 6);
    std::vector<uint8_t> fallingEnds = simpleGlyph({square(0, 0, 10), square(20, 0, 10)});
    // The end points start at byte 10, two bytes each. The second one was 7 and is now 2, below
    // the 3 that ends the first square.
    fallingEnds[12] = 0, fallingEnds[13] = 2; // the second contour ends before the first
    const struct {
        const char* name;
        std::vector<uint8_t> glyph;
        int32_t code;
    } cases[] = {
        {"a square", simpleGlyph({square(0, 0, 10)}), 0},
        {"shorter than its header", {0, 1, 0, 0, 0}, 5133},
        {"contour count below -1", badContours, 5127},
        {"reversed box", reversedBox, 5120},
        {"end points falling", fallingEnds, 5121},
        {"more contours than maxContours", simpleGlyph({square(0, 0, 4), square(8, 0, 4), square(16, 0, 4)}), 5123},
        {"coordinates cut", cutCoordinates, 5133},
        {"a composite naming itself", compositeGlyph({{1, 0, 0}}), 5131},
    };
    for (const auto& c : cases) {
        FrameFont font;
        // The crafted glyph has index 1, so the composite that names glyph 1 refers to itself.
        // Glyph 0 is a sound square.
        font.glyphs = {simpleGlyph({square(0, 0, 10)}), c.glyph};
        ScalerFrame frame(font);
        frame.openAndTransform();
        ASSERT_EQ(frame.error, 0) << c.name;
        EXPECT_EQ(frame.fit(1, false), c.code) << c.name;
        EXPECT_TRUE(frame.service.outstanding.empty()) << c.name;
    }
}

TEST(TrueTypeGlyphLoading, AZeroLengthGlyphIsOnePointAtTheOrigin)
{
    FrameFont font;
    ScalerFrame frame(font);
    frame.openAndTransform();
    ASSERT_EQ(frame.fit(1, false), 0);
    EXPECT_EQ(frame.output.outlinesExist, 0);
    const PointZone* zone = frame.output.zone;
    EXPECT_EQ(zone->contourCount, 1);
    // One point of its own plus the eight that each zone has room for.
    EXPECT_EQ(zone->pointCount, 1 + 8);
    EXPECT_EQ(zone->x[0], 0);
    EXPECT_EQ(zone->y[0], 0);
}

TEST(TrueTypeGlyphLoading, ThePoolOfElementsRunsOut)
{
    FrameFont font;
    font.maxp.maxComponentDepth = 2;
    font.maxp.maxCompositePoints = 10;
    font.maxp.maxCompositeContours = 2;
    // Glyph 2 has three components, one of them glyph 1 with three more:
    // seven elements live, the pool holds six.
    font.glyphs = {simpleGlyph({square(0, 0, 10)}), compositeGlyph({{0, 0, 0}, {0, 1, 0}, {0, 2, 0}}),
                   compositeGlyph({{1, 0, 0}, {0, 0, 0}, {0, 3, 0}})};
    ScalerFrame frame(font);
    frame.openAndTransform();
    // The seven are glyph 2 itself, its three components and the three components of glyph 1.
    EXPECT_EQ(frame.fit(2, false), 5132);
    EXPECT_TRUE(frame.service.outstanding.empty());
}

// Point matching past the parent's points aligns on point 0; a component
// scaled by one half with the scaled-offset bit gets half its offset.
TEST(TrueTypeGlyphLoading, ComponentPlacement)
{
    FrameFont font;
    font.maxp.maxCompositePoints = 10;
    font.maxp.maxCompositeContours = 2;
    // In the third glyph flags of 0 make 99 and 0 point numbers instead of offsets. In the fourth,
    // 0x2 marks 400 as an x offset, 0x800 asks for it to be scaled too, and 0x2000 is 0.5 in 2.14.
    font.glyphs = {simpleGlyph({square(100, 200, 10)}), simpleGlyph({square(0, 0, 10)}),
                   compositeGlyph({{0, 0, 0}, {1, 99, 0, 0x0}}),
                   compositeGlyph({{1, 400, 0, 0x2 | 0x800, 0x2000}})};
    // Must agree with the number of glyphs above, or glyph 3 would be out of range.
    font.maxp.numGlyphs = 4;
    ScalerFrame frame(font);
    frame.matrix[0] = frame.matrix[4] = 1000 << 16; // one unit a pixel
    frame.openAndTransform();
    ASSERT_EQ(frame.fit(2, false), 0);
    const PointZone* zone = frame.output.zone;
    // The first square has points 0 to 3, so point 4 is the first point of the second component.
    EXPECT_EQ(zone->x[4], zone->x[0]);
    EXPECT_EQ(zone->y[4], zone->y[0]);
    ASSERT_EQ(frame.fit(3, false), 0);
    zone = frame.output.zone;
    // Square corner (10, 10) halved is (5, 5), then moved by 400 / 2 units.
    EXPECT_EQ(zone->x[2], (200 + 5) << 16);
    EXPECT_EQ(zone->y[2], 5 << 16);
}

} // namespace scaler_frame_glyph_test
} // namespace fontengine::test

namespace fontengine::test {
namespace scaler_frame_program_test {

// The pre-program's graphics state becomes every glyph program's default
// unless it sets instruction control bit 1.
TEST(TrueTypePreProgram, ItsSettingsReachGlyphProgramsUnlessKeptLocal)
{
    // 68 is the TrueType default cut-in of 17/16 pixel in 26.6 (68 / 64 = 1.0625). It shows that
    // the 100 set by the pre-program was not passed on.
    const struct {
        std::vector<uint8_t> prep;
        int32_t cutIn;
    } cases[] = {
        {{0xB0, 100, 0x1D}, 100},                     // SCVTCI 100
        {{0xB0, 100, 0x1D, 0xB1, 2, 2, 0x8E}, 68},    // and INSTCTRL bit 1
    };
    for (const auto& c : cases) {
        FrameFont font;
        font.prep = c.prep;
        font.maxp.maxStackElements = 8;
        ScalerFrame frame(font);
        frame.openAndTransform();
        // Fitted with hinting on, so the pre-program has run before the defaults are read.
        ASSERT_EQ(frame.fit(1, true), 0);
        EXPECT_EQ(frame.globalState().defaults.controlValueCutIn, c.cutIn);
    }
}

TEST(TrueTypePreProgram, AFailingPreProgramSwitchesHintingOffForTheSize)
{
    FrameFont font;
    font.prep = {0x21}; // POP on an empty stack
    ScalerFrame frame(font);
    frame.openAndTransform();
    EXPECT_EQ(frame.fit(1, true), kStackUnderflow);
    EXPECT_EQ(frame.key().hintingEnabled, 0);
    EXPECT_EQ(frame.key().resultFlags & (kHintingFailedFlag | kProgramFailedFlag),
              kHintingFailedFlag | kProgramFailedFlag);
    // The underflow is still in the shared error, so it is cleared to give the second fit a clean
    // start. That fit succeeds although it asks for hinting again, because hinting is now off for
    // this size.
    frame.error = 0;
    EXPECT_EQ(frame.fit(1, true), 0);
}

} // namespace scaler_frame_program_test
} // namespace fontengine::test
