/*
 * Tests what an opened font reports: line and decoration metrics, advances, vertical origins,
 * synthetic styles, baselines, kerning and family names. Fixture files supply complete faces,
 * while small builders in this file write 'BASE' and 'kern' tables byte by byte where one field
 * matters. Results are read through the public getters with one error word per font, which keeps
 * its first code, so a test checks for 0 before it provokes a failure.
 */
#include <gtest/gtest.h>

#include <string>

#include "player/text/fontengine/FontTestSupport.h"
#include "player/text/fontengine/SfntBuilder.h"
#include "player/text/fontengine/font/BaselineTable.h"
#include "player/text/fontengine/font/FontEngineError.h"
#include "player/text/fontengine/font/FontTableReader.h"

namespace fontengine {
namespace font_object_test {

using test::Bytes;
using test::OpenedFont;
using test::SfntBuilder;

struct Metrics {
    int32_t ascender, descender, lineGap, xHeight, capHeight, underline, underlineThickness, strikeout,
        strikeoutSize, subscriptYOffset;
};

// Gathers the values from four getters and two fields. The three subscript values that no case
// compares all go to the same throwaway variable.
Metrics metricsOf(const FontObject* font)
{
    Metrics m{};
    int32_t unused = 0;
    getLineMetrics(font, &m.ascender, &m.descender, &m.lineGap);
    getUnderlineMetrics(font, &m.underline, &m.underlineThickness);
    getStrikeoutMetrics(font, &m.strikeout, &m.strikeoutSize);
    getSubscriptMetrics(font, &unused, &unused, &unused, &m.subscriptYOffset);
    m.xHeight = font->xHeight;
    m.capHeight = font->capHeight;
    return m;
}

TEST(FontObjectTest, MissingTablesSelectDefaultsScaledToTheEm)
{
    struct Case {
        const char* font;
        Metrics expected;
    };
    // The second row is the first times 1000 / 2048, rounded: 1481 becomes 723.1, hence 723, and
    // -153 becomes -74.7, hence -75. The trailing zeros of the 'typo' rows are placeholders that
    // are not compared.
    const Case cases[] = {
        {"defaults2048.ttf", {1481, -558, 410, 897, 1333, -153, 102, 537, 102, 154}},
        {"defaults1000.ttf", {723, -272, 200, 438, 651, -75, 50, 262, 50, 75}},
        {"typo-zero.ttf", {800, -200, 90, 500, 700, -75, 50, 0, 0, 0}},
        {"typo-positive.ttf", {760, -200, 100, 500, 700, -75, 50, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        OpenedFont opened = OpenedFont::fixture(c.font);
        ASSERT_NE(opened.font, nullptr) << c.font << " error " << opened.error;
        const Metrics m = metricsOf(opened.font);
        const Metrics& e = c.expected;
        EXPECT_EQ(std::vector<int32_t>({m.ascender, m.descender, m.lineGap}),
                  std::vector<int32_t>({e.ascender, e.descender, e.lineGap}))
            << c.font;
        EXPECT_EQ(std::vector<int32_t>({m.xHeight, m.capHeight, m.underline, m.underlineThickness}),
                  std::vector<int32_t>({e.xHeight, e.capHeight, e.underline, e.underlineThickness}))
            << c.font;
        // A search from the back limited to position 0 is a prefix test. Strikeout, subscript and
        // weight are compared just for the two 'defaults' fixtures, whose missing weight class
        // reads as -1.
        if (std::string(c.font).rfind("defaults", 0) == 0) {
            EXPECT_EQ(std::vector<int32_t>({m.strikeout, m.strikeoutSize, m.subscriptYOffset}),
                      std::vector<int32_t>({e.strikeout, e.strikeoutSize, e.subscriptYOffset}))
                << c.font;
            EXPECT_EQ(getWeightClass(opened.font), -1) << c.font;
        }
    }
}

TEST(FontObjectTest, GlyphsPastTheLongMetricsShareTheLastAdvance)
{
    OpenedFont opened = OpenedFont::fixture("metrics.ttf");
    ASSERT_NE(opened.font, nullptr) << opened.error;
    struct Row {
        uint32_t glyph;
        int32_t advance, bearing;
    };
    // From glyph 2 on the advance stays 700 while each glyph keeps its own bearing, here its id
    // plus 5: glyph 39 has 44.
    for (const Row r : {Row{0, 600, 10}, Row{1, 601, 11}, Row{2, 700, 7}, Row{5, 700, 10}, Row{39, 700, 44}}) {
        EXPECT_EQ(getAdvanceWidth(&opened.error, opened.font, r.glyph), r.advance) << r.glyph;
        EXPECT_EQ(getLeftSideBearing(&opened.error, opened.font, r.glyph), r.bearing) << r.glyph;
    }
    EXPECT_EQ(getAdvanceHeight(&opened.error, opened.font, 1), 1000) << "no 'vmtx': one em";
    EXPECT_EQ(opened.error, 0);
}

TEST(FontObjectTest, PixelAdvancesComeFromHdmxWhereItHasTheSize)
{
    OpenedFont opened = OpenedFont::fixture("metrics.ttf");
    ASSERT_NE(opened.font, nullptr);
    struct Row {
        uint32_t glyph;
        int32_t ppem, pixels;
    };
    // Glyph 5 is 700 units wide in an em of 1000. Scaling would give 8.4 pixels at size 12 and 14
    // at size 20, so the expected 7 and 11 must come from 'hdmx'. Size 16 is scaled: 11.2 gives 11
    // for glyph 5, and 601 units give 9.6, hence 10, for glyph 1.
    for (const Row r : {Row{5, 12, 7}, Row{5, 20, 11}, Row{5, 16, 11}, Row{1, 16, 10}, Row{1, 15, 9}})
        EXPECT_EQ(getPixelAdvance(&opened.error, opened.font, r.glyph, r.ppem), r.pixels) << r.glyph << "@" << r.ppem;
    EXPECT_EQ(opened.error, 0);
}

TEST(FontObjectTest, VerticalOriginsComeFromVorgWithItsDefault)
{
    OpenedFont opened = OpenedFont::fixture("metrics.ttf");
    ASSERT_NE(opened.font, nullptr);
    // Glyphs 2 and 5 have origins of their own; 3 and 0 take the table's default of 880.
    for (auto [glyph, origin] : {std::pair{2u, 901}, std::pair{5u, 905}, std::pair{3u, 880}, std::pair{0u, 880}})
        EXPECT_EQ(getVerticalOrigin(&opened.error, opened.font, glyph), origin) << glyph;
    OpenedFont without = OpenedFont::fixture("format4.ttf");
    EXPECT_EQ(getVerticalOrigin(&without.error, without.font, 2), without.font->baselines.value(0, 0))
        << "without 'VORG' or 'vmtx': the ideographic top";
}

TEST(FontObjectTest, SyntheticStylesOnlyWhereTheFaceLacksThem)
{
    const std::vector<uint8_t> italicFace =
        SfntBuilder()
            .add("cmap", test::cmapTable({{{3, 1}, test::format4({{0xFFFF, 0xFFFF, 1, 0}})}}))
            .add("head", test::headTable(1000, 2))
            .build();
    test::TestClient client;
    int32_t error = 0;
    FontSource* source = createMemoryFontSource(&client, &error, italicFace.data(), int64_t(italicFace.size()), 0);
    // Both synthetic styles are requested. The face already counts as italic through the style
    // value 2 in its 'head' table, so just the bold one is applied.
    const FontStyleRequest both{nullptr, 0, 1, 1};
    FontObject* font = createFontObject(&client, &error, source, 0, &both);
    ASSERT_NE(font, nullptr) << error;
    EXPECT_EQ(getSyntheticStyle(font, SyntheticStyle::kItalic), 0);
    EXPECT_EQ(getSyntheticStyle(font, SyntheticStyle::kBold), 1);
    int32_t x = 0;
    int32_t y = 0;
    // The amounts are in font units and differ by axis: 30 across and 20 up in an em of 1000.
    getSyntheticBoldAmount(font, &x, &y);
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 20);
    destroyFontObject(font);
    destroyFontSource(source);
    EXPECT_EQ(client.liveBlocks(), 0u);
}

TEST(FontObjectTest, BaselineIndicesStopAtFive)
{
    OpenedFont opened = OpenedFont::fixture("format4.ttf");
    ASSERT_NE(opened.font, nullptr);
    EXPECT_EQ(getBaseline(&opened.error, opened.font, 4, 0), 760) << "ascent line: ascender + roman 0";
    EXPECT_EQ(getBaseline(&opened.error, opened.font, 5, 1), 0) << "vertical descent line: -D + D";
    // This check has to precede the call with index 6, whose error then stays in the word.
    EXPECT_EQ(opened.error, 0);
    EXPECT_EQ(getBaseline(&opened.error, opened.font, 6, 0), 0);
    EXPECT_EQ(errorKindOf(opened.error), ErrorKind::kInvalidArgument);
}

// 'BASE' with one horizontal 'romn' coordinate of the given format.
std::vector<uint8_t> baseTable(uint32_t coordFormat, int32_t value)
{
    // Each offset counts from the start of the structure that holds it: the script list at 18 plus
    // 8 gives the script at 26, plus 6 the values at 32, plus 6 the coordinate at 38. A change in
    // the size of one part moves all that follow.
    Bytes base;
    base.u16(1).u16(0).u16(8).u16(0);        // header, horizontal axis at 8
    base.u16(4).u16(10);                     // axis: tag list at 12, script list at 18
    base.u16(1).tag("romn");                 // tag list
    base.u16(1).tag("DFLT").u16(8);          // script list: script at 26
    base.u16(6).u16(0).u16(0);               // script: values at 32
    base.u16(0).u16(1).u16(6);               // values: coordinate at 38
    // Masking keeps the two's complement bits of a negative value: -40 is written as 0xFFD8 and
    // must be read back as signed.
    base.u16(coordFormat).u16(uint32_t(value) & 0xFFFF);
    return base;
}

TEST(FontObjectTest, BaseCoordinatesOfUnknownFormatAreZeroAndMalformed)
{
    test::TestClient client;
    // Formats 1 and 3 both hold the coordinate right after the format word, so both give 123. Kind
    // 0 stands for no error.
    for (auto [format, expected, kind] : {std::tuple{1u, 123, ErrorKind(0)}, std::tuple{3u, 123, ErrorKind(0)},
                                          std::tuple{4u, 0, ErrorKind::kMalformed}}) {
        const std::vector<uint8_t> bytes = baseTable(format, 123);
        int32_t error = 0;
        FontTableReader* reader = createMemoryTableReader(&client, &error, bytes.data(), int64_t(bytes.size()));
        // Starting from -1 shows that the 0 for format 4 is really written.
        int32_t value = -1;
        // The result tells whether the baseline is listed, not whether its coordinate could be
        // used: format 4 still returns true, with a value of 0 and the error set. The unlisted
        // 'ideo' below returns false.
        EXPECT_TRUE(BaselineTable::baseCoord(&error, reader, makeTag('D', 'F', 'L', 'T'), makeTag('r', 'o', 'm', 'n'),
                                             0, value))
            << format;
        EXPECT_EQ(value, expected) << format;
        EXPECT_EQ(errorKindOf(error), kind) << format;
        EXPECT_FALSE(BaselineTable::baseCoord(&error, reader, makeTag('D', 'F', 'L', 'T'), makeTag('i', 'd', 'e', 'o'),
                                              0, value));
        reader->destroy();
    }
    OpenedFont withBase(SfntBuilder(test::minimalFace(test::cmapTable({{{3, 1}, test::format4({{0xFFFF, 0xFFFF, 1, 0}})}})))
                            .add("BASE", baseTable(1, -40))
                            .build());
    ASSERT_NE(withBase.font, nullptr);
    EXPECT_EQ(getBaseline(&withBase.error, withBase.font, BaselineTable::kRoman, 0), -40);
    EXPECT_EQ(client.liveBlocks(), 0u);
}

// A classic 'kern' table of the given subtables.
std::vector<uint8_t> kernTable(const std::vector<std::vector<uint8_t>>& subtables)
{
    Bytes kern;
    // The classic header is a 16-bit version of 0 and a subtable count; the subtables follow
    // without padding.
    kern.u16(0).u16(uint32_t(subtables.size()));
    for (const auto& s : subtables)
        kern.append(s);
    return kern;
}

// One subtable with a single pair. The length is 6 bytes of subtable header, 8 of search fields
// and 6 for the pair, 20 in all. The low byte of the coverage holds the flags: bit 0 horizontal,
// bit 2 cross-stream.
std::vector<uint8_t> format0Subtable(uint32_t coverage, uint32_t left, uint32_t right, int32_t value)
{
    Bytes s;
    s.u16(0).u16(6 + 8 + 6).u16(coverage).u16(1).u16(6).u16(0).u16(0);
    s.u16(left).u16(right).u16(uint32_t(value) & 0xFFFF);
    return s;
}

// A class-based subtable with one glyph on each side. The class values are byte offsets that are
// added up: 30 for the left glyph's row plus 2 for the right glyph's column gives 32, where the
// value lies.
std::vector<uint8_t> format2Subtable(uint32_t left, uint32_t right, int32_t value)
{
    Bytes s;
    s.u16(0).u16(34).u16(0x0201);             // header: format 2, horizontal
    s.u16(4).u16(14).u16(20).u16(30);         // row width, class tables, array
    s.u16(left).u16(1).u16(30);               // left classes: row offset 30
    s.u16(right).u16(1).u16(2);               // right classes: column 2
    // Four bytes of padding bring the array from 26 to the offset 30 named in the header. Its
    // single row has two 2-byte cells, 0 and the value, which ends the subtable at 34.
    s.zeros(4).u16(0).u16(uint32_t(value) & 0xFFFF);
    return s;
}

TEST(FontObjectTest, KerningSumsUsableSubtablesOnly)
{
    struct Case {
        const char* what;
        std::vector<std::vector<uint8_t>> subtables;
        int32_t expected;
    };
    // Usable subtables add up: -50 and -7 give -57. One that is cross-stream (0x0005) or vertical
    // (0x0000) adds nothing, and skipping it must not stop the walk, as the -7 of the last case
    // shows.
    const Case cases[] = {
        {"format 0", {format0Subtable(0x0001, 1, 2, -50)}, -50},
        {"formats 0 and 2", {format0Subtable(0x0001, 1, 2, -50), format2Subtable(1, 2, -7)}, -57},
        {"cross-stream only", {format0Subtable(0x0005, 1, 2, -50)}, 0},
        {"vertical skipped", {format0Subtable(0x0000, 1, 2, -50), format2Subtable(1, 2, -7)}, -7},
    };
    for (const Case& c : cases) {
        OpenedFont opened(SfntBuilder(test::minimalFace(test::cmapTable({{{3, 1}, test::format4({{0xFFFF, 0xFFFF, 1, 0}})}})))
                              .add("kern", kernTable(c.subtables))
                              .build());
        ASSERT_NE(opened.font, nullptr) << c.what;
        // The -1 makes sure that a result of 0 was written and not left over.
        int32_t h = -1;
        int32_t v = -1;
        getPairKerning(&opened.error, opened.font, 1, 2, &h, &v);
        EXPECT_EQ(h, c.expected) << c.what;
        EXPECT_EQ(v, 0) << c.what;
        // Kerning depends on the order of the pair, so the reversed one finds nothing.
        getPairKerning(&opened.error, opened.font, 2, 1, &h, &v);
        EXPECT_EQ(h, 0) << c.what;
        EXPECT_EQ(opened.error, 0) << c.what;
    }
    OpenedFont fromFontTools = OpenedFont::fixture("kern.ttf");
    int32_t h = 0;
    // A caller interested in one direction may pass null for the other.
    getPairKerning(&fromFontTools.error, fromFontTools.font, 1, 2, &h, nullptr);
    EXPECT_EQ(h, -50);
    getPairKerning(&fromFontTools.error, fromFontTools.font, 2, 3, &h, nullptr);
    EXPECT_EQ(h, 30);
}

int32_t collectName(const uint16_t* name, int32_t length, int32_t, int32_t, int32_t limit, void* context)
{
    EXPECT_EQ(limit, 512);
    // The length comes with the name, so no terminating zero is needed. The characters are copied
    // into the string, which outlasts the callback.
    static_cast<std::vector<std::u16string>*>(context)->emplace_back(reinterpret_cast<const char16_t*>(name), length);
    return 1;
}

TEST(FontObjectTest, FamilyNamesSkipOverlongOnesAndDecodeMacRoman)
{
    struct Case {
        const char* font;
        std::vector<std::u16string> names;
    };
    // The first fixture yields just the short name, since the overlong one is left out without an
    // error. The second pins the decoding of Mac Roman bytes, including U+2126 for the ohm sign
    // and a private-use character at the end.
    const Case cases[] = {
        {"names.ttf", {u"Short"}},
        {"names-mac.ttf", {u"Caf\u00e9 \u2126\u20ac\ue0f0"}},
        {"format4.ttf", {u"Fixture"}},
    };
    for (const Case& c : cases) {
        OpenedFont opened = OpenedFont::fixture(c.font);
        ASSERT_NE(opened.font, nullptr) << c.font;
        std::vector<std::u16string> names;
        EXPECT_EQ(enumerateFontNames(&opened.error, opened.font, {collectName, &names}), 1) << c.font;
        EXPECT_EQ(names, c.names) << c.font;
        EXPECT_EQ(opened.error, 0) << c.font;
    }
}

} // namespace font_object_test
} // namespace fontengine
