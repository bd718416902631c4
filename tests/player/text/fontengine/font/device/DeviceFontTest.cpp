/*
 * Resolves fonts by family and style through a FontLibraryContext, over host font tables pointed
 * at Debian's fonts and one generated font. The fixture installs the tables before it creates the
 * context and removes them after destroying it; the context owns the fonts it resolves, so tests
 * don't destroy them. FreeType gives the expected glyphs where a lookup is checked. Other tests
 * release cached tables between lookups or from a second thread, and make allocations fail one at
 * a time, with the client's count of live blocks showing whether anything was left behind.
 */
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <atomic>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "host/fonttables/FontTables.h"
#include "player/text/fontengine/font/CharacterMap.h"
#include "player/text/fontengine/font/FontEngineError.h"
#include "player/text/fontengine/font/FontTableReader.h"
#include "player/text/fontengine/font/device/DeviceFontSource.h"
#include "player/text/fontengine/font/device/FontLibraryContext.h"
#include "tests/player/text/fontengine/FontEngineTestClient.h"
#include "tests/player/text/fontengine/FontTestSupport.h"
#include "tests/player/text/fontengine/SfntBuilder.h"

namespace fontengine {
namespace device_font_test {

// Widens char by char, so it is right for ASCII only.
std::u16string utf16(const std::string& ascii) { return {ascii.begin(), ascii.end()}; }

// The request points into name and doesn't own it, so the caller must keep the string alive for as
// long as the request is used. That is why callers hold the name in a local variable instead of
// passing a temporary.
FontStyleRequest requestFor(const std::u16string& name, int32_t bold, int32_t italic)
{
    return {reinterpret_cast<const uint16_t*>(name.data()), static_cast<int32_t>(name.size()), bold, italic};
}

std::string folderOf(const std::string& path) { return path.substr(0, path.rfind('/')); }

// A font that names itself but has no outlines of either kind.
std::vector<uint8_t> outlineFreeFont(const std::string& postScriptName)
{
    test::Bytes name;
    // A 'name' table with one record: the 6-byte header and the 12-byte record put the strings at
    // offset 18. The record is for platform 3, encoding 1, language 0x409 and name 6, the
    // PostScript name. Its length is in bytes, two for each character: "BitmapOnly-Regular" has 18
    // characters and takes 36.
    name.u16(0).u16(1).u16(18).u16(3).u16(1).u16(0x409).u16(6).u16(uint32_t(postScriptName.size() * 2)).u16(0);
    for (char c : postScriptName)
        name.u16(uint8_t(c));
    test::Bytes head;
    // 54 bytes is the full size of a 'head' table; its fields are all left at zero.
    head.zeros(54);
    return test::SfntBuilder().add("head", head).add("name", name).build();
}

// Font tables over the Debian fonts of the tests and one generated font;
// they record every name asked for, and tell each table copy to a watcher.
class DeviceFontTables : public host::FontTables {
public:
    std::vector<std::u16string> names;
    std::function<void(uint32_t)> copying;
    host::PlatformFont* createFont(const uint16_t* name, int32_t length) override
    {
        // Recorded before the lookup, so names that turn out to be missing are listed too, in the
        // order they were asked for.
        names.emplace_back(reinterpret_cast<const char16_t*>(name), static_cast<size_t>(length));
        return host::FontTables::createFont(name, length);
    }
    host::FontTableData* copyTableForTag(host::PlatformFont* font, uint32_t tag) override
    {
        // The watcher runs before the copy is made, so it can still affect allocations that follow
        // from it.
        if (copying)
            copying(tag);
        return host::FontTables::copyTableForTag(font, tag);
    }
};

class DeviceFontTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Test name and process id keep tests running side by side from sharing or deleting each
        // other's file.
        m_bitmapFont = "/tmp/" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                       std::to_string(getpid()) + ".ttf";
        std::vector<uint8_t> bytes = outlineFreeFont("BitmapOnly-Regular");
        std::ofstream(m_bitmapFont, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                             std::streamsize(bytes.size()));
        // The list mixes a whole folder, which brings in the Liberation styles, with single font
        // files.
        tables.configure({folderOf(FONTENGINE_LIBERATION_SANS), FONTENGINE_DEJAVU_SANS, FONTENGINE_NOTO_THAI,
                          FONTENGINE_NOTO_CJK, m_bitmapFont});
        host::FontTables::install(&tables);
        context = createFontLibraryContext(&client, &error);
        ASSERT_NE(context, nullptr);
    }
    void TearDown() override
    {
        destroyFontLibraryContext(context);
        // The installed pointer refers to a member of this fixture, so it is cleared before the
        // fixture goes, but only after the context has let go of its fonts.
        host::FontTables::install(nullptr);
        std::remove(m_bitmapFont.c_str());
        EXPECT_EQ(client.liveBlocks(), 0u);
    }

    // The font returned belongs to the context, which hands out the same one for a repeated
    // request and frees it when it is destroyed.
    FontObject* resolve(const std::string& family, int32_t bold, int32_t italic)
    {
        std::u16string name = utf16(family);
        return resolveDeviceFont(&error, context, requestFor(name, bold, italic));
    }

    // Gives the bare file name behind a font, or an empty string if it has no platform font. The
    // path is copied before release, since the platform font may go with that reference.
    std::string platformPath(FontObject* font)
    {
        host::PlatformFont* platform = nullptr;
        if (!getDeviceCGFont(font, &platform))
            return "";
        std::string path = platform->path();
        platform->release();
        return path.substr(path.rfind('/') + 1);
    }

    test::TestClient client;
    int32_t error = 0;
    FontLibraryContext* context = nullptr;
    DeviceFontTables tables;

private:
    std::string m_bitmapFont;
};

struct FamilyCase {
    const char* family;
    int32_t bold, italic;
    const char* file;
};

TEST_F(DeviceFontTest, FamiliesResolveThroughTheTableAndTheAliases)
{
    // The rows cover a family with style flags, families the device serves under another name, and
    // fonts asked for directly: the last two rows name the same bold file by PostScript name and
    // by full name, with both flags at 0.
    const FamilyCase cases[] = {
        {"Arial", 1, 1, "LiberationSans-BoldItalic.ttf"},
        {"Arial", 0, 0, "LiberationSans-Regular.ttf"},
        {"Helvetica", 1, 0, "LiberationSans-Bold.ttf"},
        {"Times New Roman", 0, 1, "LiberationSerif-Italic.ttf"},
        {"Courier New", 0, 0, "LiberationMono-Regular.ttf"},
        {"Arial Unicode MS", 0, 0, "DejaVuSans.ttf"},
        {"Thonburi", 0, 0, "NotoSansThai-Regular.ttf"},
        {"Heiti TC", 0, 0, "NotoSansCJK-Regular.ttc"},
        {"LiberationSans-Bold", 0, 0, "LiberationSans-Bold.ttf"},
        {"Liberation Sans Bold", 0, 0, "LiberationSans-Bold.ttf"},
    };
    for (const FamilyCase& c : cases) {
        error = 0;
        FontObject* font = resolve(c.family, c.bold, c.italic);
        ASSERT_NE(font, nullptr) << c.family;
        EXPECT_EQ(platformPath(font), c.file) << c.family;
    }
    EXPECT_EQ(error, 0);
}

TEST_F(DeviceFontTest, FacesOfACollectionAreReadFromTheirOwnDirectory)
{
    // Both families lead to the same collection file, so only reading from the right face tells
    // them apart.
    FontObject* traditional = resolve("Heiti TC", 0, 0);
    FontObject* japanese = resolve("Hiragino Kaku Gothic ProN", 0, 0);
    ASSERT_NE(traditional, nullptr);
    ASSERT_NE(japanese, nullptr);
    FT_Library library;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    // The faces of the collection named as the alias list names them.
    const std::pair<FontObject*, const char*> faces[] = {{traditional, "NotoSansCJKtc-Regular"},
                                                         {japanese, "NotoSansCJKjp-Regular"}};
    for (auto [font, postScriptName] : faces) {
        FT_Face face = nullptr;
        // FT_New_Face fails for an index past the last face, which ends the search. A match leaves
        // the loop with its face open, to be closed after the comparison; other faces are closed
        // at once and the pointer is cleared, so that the assertion below catches a name that was
        // not found.
        for (FT_Long index = 0; FT_New_Face(library, FONTENGINE_NOTO_CJK, index, &face) == 0; ++index) {
            if (std::string(FT_Get_Postscript_Name(face)) == postScriptName)
                break;
            FT_Done_Face(face);
            face = nullptr;
        }
        ASSERT_NE(face, nullptr) << postScriptName;
        // Two Han characters, a kana and a Latin letter. U+9AA8 is drawn differently in Chinese
        // and Japanese type, so it can expose a mix-up of the faces.
        for (uint32_t c : {0x4E00u, 0x9AA8u, 0x3042u, uint32_t('A')})
            EXPECT_EQ(glyphForChar(&error, font, c), FT_Get_Char_Index(face, c)) << postScriptName << " " << c;
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    EXPECT_EQ(error, 0);
}

TEST_F(DeviceFontTest, AFamilyTheDeviceLacksIsTriedByItsOwnName)
{
    EXPECT_EQ(resolve("Arial Rounded MT Bold", 1, 0), nullptr);
    EXPECT_EQ(errorKindOf(error), ErrorKind::kPlatformCall);
    EXPECT_EQ(errorModuleOf(error), ErrorModule::kDeviceFont);
    ASSERT_FALSE(tables.names.empty());
    // The first name asked for is the family's own, unchanged by the bold flag; creating the
    // context asked for none before it.
    EXPECT_EQ(tables.names[0], utf16("Arial Rounded MT Bold"));
    // A failed request leaves no entry in the cache.
    EXPECT_EQ(context->cachedFontCount(), 0);
}

TEST_F(DeviceFontTest, LongAndNonAsciiNamesAreNotMapped)
{
    FamilyNameMapper mapper;
    // The first name is 5 letters and 27 spaces, 32 characters in all; the second has one letter
    // outside ASCII; the third is the plain name that must be mapped.
    const std::u16string names[] = {u"Arial" + std::u16string(27, u' '), u"Ari\u00E1l", u"Arial"};
    const bool mapped[] = {false, false, true};
    for (size_t i = 0; i < 3; ++i) {
        FontStyleRequest request = requestFor(names[i], 0, 0);
        FontStyleRequest result = mapper.map(request);
        // This compares pointers, not text: a name that isn't mapped comes back as the very
        // pointer that went in.
        EXPECT_EQ(result.name != request.name, mapped[i]) << i;
    }
    EXPECT_STREQ(mapFamilyToPostScriptName("Trebuchet MS", true, true), "Trebuchet-BoldItalic");
    // This name comes back unchanged even with the bold flag set, just like the unknown family
    // below.
    EXPECT_STREQ(mapFamilyToPostScriptName("Arial Rounded MT Bold", true, false), "Arial Rounded MT Bold");
    EXPECT_STREQ(mapFamilyToPostScriptName("Unknown", false, false), "Unknown");
}

TEST_F(DeviceFontTest, RequestsAreCachedByNameAndStyle)
{
    FontObject* first = resolve("Arial", 0, 0);
    EXPECT_EQ(resolve("Arial", 0, 0), first);
    FontObject* italic = resolve("Arial", 0, 1);
    EXPECT_NE(italic, first);
    EXPECT_EQ(resolve("Arial", 0, 1), italic);
    // Four requests, two entries: the style is part of the key, and a repeat adds nothing.
    EXPECT_EQ(context->cachedFontCount(), 2);
}

TEST_F(DeviceFontTest, FontsWithoutOutlinesAreRefused)
{
    // The tables do find this font by its PostScript name, so the error is kMalformed and not the
    // kPlatformCall of a family that is missing.
    EXPECT_EQ(resolve("BitmapOnly-Regular", 0, 0), nullptr);
    EXPECT_EQ(errorKindOf(error), ErrorKind::kMalformed);
    EXPECT_EQ(context->cachedFontCount(), 0);
}

TEST_F(DeviceFontTest, EmbeddedFontsHaveNoPlatformFont)
{
    test::OpenedFont embedded(test::readFile(FONTENGINE_DEJAVU_SANS));
    host::PlatformFont* platform = nullptr;
    EXPECT_FALSE(getDeviceCGFont(embedded.font, &platform));
    EXPECT_EQ(platform, nullptr);
}

TEST_F(DeviceFontTest, LookupsAnswerAfterTheCachedTablesAreReleased)
{
    FontObject* font = resolve("Arial", 0, 0);
    ASSERT_NE(font, nullptr);
    FT_Library library;
    FT_Face face;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    ASSERT_EQ(FT_New_Face(library, FONTENGINE_LIBERATION_SANS, 0, &face), 0);
    auto* source = static_cast<DeviceFontSource*>(font->source);
    // The second round starts with the tables already released, so its answers depend on fetching
    // them again. The characters go beyond ASCII, to U+20AC and U+0416, so that the lookup has to
    // reach into the font's own map.
    for (int round = 0; round < 2; ++round) {
        for (uint32_t c : {uint32_t('A'), uint32_t('z'), 0x00E9u, 0x20ACu, 0x0416u})
            EXPECT_EQ(glyphForChar(&error, font, c), FT_Get_Char_Index(face, c)) << round << " " << c;
        EXPECT_EQ(getUnitsPerEm(font), uint32_t(face->units_per_EM));
        EXPECT_GT(source->cachedTableCount(), 0);
        releaseCachedTables(context);
        // The character map keeps its table locked: only that one stays.
        EXPECT_LE(source->cachedTableCount(), 1) << round;
    }
    EXPECT_EQ(error, 0);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

// What one thread sees of a device font: glyphs and advances of a few
// characters, and the first bytes of two tables through locked ranges.
struct DeviceFontView {
    std::vector<uint32_t> glyphs;
    std::vector<int32_t> advances;
    std::vector<uint8_t> maxpHead, glyfHead;
    int32_t error = 0;

    bool operator==(const DeviceFontView&) const = default;
};

// Copies the first 16 bytes of a table out of a locked range. The copy has to be made before the
// unlock, because after it the bytes may be released. A null pointer, from a lock that failed,
// gives an empty vector and leaves the reason in the error word.
std::vector<uint8_t> lockedHead(FontTableReader* reader, int32_t* error)
{
    TableRange range;
    range.length = 16;
    reader->lockRange(error, range);
    std::vector<uint8_t> head(range.pointer, range.pointer + (range.pointer ? range.length : 0));
    reader->unlockRange(range);
    return head;
}

DeviceFontView viewOf(FontObject* font)
{
    DeviceFontView view;
    for (uint32_t c : {uint32_t('A'), uint32_t('z'), 0x00E9u, 0x20ACu, 0x0416u}) {
        view.glyphs.push_back(glyphForChar(&view.error, font, c));
        // The advance is asked for the glyph just found, so one character exercises both the
        // character map and the metrics.
        view.advances.push_back(getAdvanceWidth(&view.error, font, view.glyphs.back()));
    }
    view.maxpHead = lockedHead(getFontTableReader(font, makeTag('m', 'a', 'x', 'p')), &view.error);
    view.glyfHead = lockedHead(getFontTableReader(font, makeTag('g', 'l', 'y', 'f')), &view.error);
    return view;
}

// Threads read one device font while another keeps giving its tables back:
// every read sees the bytes it would see alone, a locked range's bytes stay
// until it is unlocked, and the locks and holds are all given back.
TEST_F(DeviceFontTest, ThreadsReadingADeviceFontWhileItsTablesAreReleasedSeeWhatOneSeesAlone)
{
    FontObject* font = resolve("Arial", 0, 0);
    ASSERT_NE(font, nullptr);
    // Taken on one thread before the others start, this is the answer that each later view must
    // equal, its error word of 0 included.
    const DeviceFontView alone = viewOf(font);
    ASSERT_EQ(alone.error, 0);
    // Without this check, two empty vectors would compare equal and the locked bytes would go
    // untested.
    ASSERT_EQ(alone.glyfHead.size(), 16u);
    // Empties the cache, so that the readers begin by fetching tables, perhaps the same one at
    // once.
    releaseCachedTables(context);
    constexpr int kReaders = 4;
    constexpr int kRounds = 100;
    std::atomic<int> readersLeft{kReaders};
    // Each reader writes only its own slot, so the counts need no lock; they are read after the
    // threads have been joined.
    std::vector<int> mismatches(kReaders, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kReaders; ++t) {
        // t is captured by value, because the loop variable changes while the threads run.
        threads.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round)
                mismatches[size_t(t)] += viewOf(font) == alone ? 0 : 1;
            --readersLeft;
        });
    }
    threads.emplace_back([&] {
        // Releases without pause until the last reader has finished its 100 rounds; the countdown
        // is what ends this thread.
        while (readersLeft.load() > 0)
            releaseCachedTables(context);
    });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches, std::vector<int>(kReaders, 0));
    EXPECT_EQ(getFontTableReader(font, makeTag('g', 'l', 'y', 'f'))->lockCount(), 0);
    releaseCachedTables(context);
    // Only the character map's table, locked for the font's life, stays.
    EXPECT_LE(static_cast<DeviceFontSource*>(font->source)->cachedTableCount(), 1);
}

// First counts the allocation requests of a run that succeeds, then repeats the run once for each
// request with just that one refused. This works because the same steps make the same requests in
// the same order: if the first run made 20, the loop refuses number 1, then number 2, up to 20.
TEST_F(DeviceFontTest, EveryFailedAllocationLeavesNothingBehind)
{
    int64_t requests;
    {
        test::TestClient counting;
        int32_t countingError = 0;
        FontLibraryContext* counted = createFontLibraryContext(&counting, &countingError);
        std::u16string name = utf16("Arial");
        resolveDeviceFont(&countingError, counted, requestFor(name, 1, 0));
        ASSERT_EQ(countingError, 0);
        // Read before the context is destroyed, so the count covers creation and resolving only.
        requests = counting.requests();
        destroyFontLibraryContext(counted);
    }
    for (int64_t n = 1; n <= requests; ++n) {
        test::TestClient failing;
        failing.failRequest(n);
        int32_t failure = 0;
        FontLibraryContext* failed = createFontLibraryContext(&failing, &failure);
        // Early values of n already hit the creation of the context, which then returns null and
        // leaves nothing to destroy.
        if (failed) {
            std::u16string name = utf16("Arial");
            FontObject* font = resolveDeviceFont(&failure, failed, requestFor(name, 1, 0));
            // Null and a set error must go together: no font with an error, and no silent null.
            EXPECT_EQ(font == nullptr, failure != 0) << n;
            destroyFontLibraryContext(failed);
        }
        // Holds for each n, so no refused request may be swallowed or reported as some other kind
        // of failure.
        EXPECT_EQ(errorKindOf(failure), ErrorKind::kAllocation) << n;
        EXPECT_EQ(failing.liveBlocks(), 0u) << n;
    }
}

// A device source copies 'kern' to learn its length, when the font is made;
// a refused allocation filing that copy fails the font with that error
// instead of leaving it without kerning.
TEST_F(DeviceFontTest, ARefusedAllocationLearningTheKernLengthFailsTheFont)
{
    test::TestClient failing;
    tables.copying = [&failing](uint32_t tag) {
        // Refuses the next request after the copy begins: if 30 have been made by then, number 31
        // fails.
        if (tag == makeTag('k', 'e', 'r', 'n'))
            failing.failRequest(failing.requests() + 1);
    };
    int32_t failure = 0;
    FontLibraryContext* failed = createFontLibraryContext(&failing, &failure);
    ASSERT_NE(failed, nullptr);
    std::u16string name = utf16("Arial");
    EXPECT_EQ(resolveDeviceFont(&failure, failed, requestFor(name, 1, 0)), nullptr);
    EXPECT_EQ(errorKindOf(failure), ErrorKind::kAllocation);
    destroyFontLibraryContext(failed);
    EXPECT_EQ(failing.liveBlocks(), 0u);
    // The watcher refers to the local client, and the request below must run without interference.
    tables.copying = nullptr;
    FontObject* font = resolve("Arial", 1, 0);
    ASSERT_NE(font, nullptr);
    // The same font has kerning pairs when nothing fails, so the refusal above can't be put down
    // to a font without a 'kern' table.
    EXPECT_NE(font->kernPairs, nullptr);
}

} // namespace device_font_test
} // namespace fontengine
