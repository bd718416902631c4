/*
 * Checks how OpenType features are chosen and applied to a run of glyphs, and what advances and
 * placements result. The plain helpers for script tags and bounded strings are tested directly.
 * The other tests fill a buffer with glyph ids, adjust attributes or boundary bits that steer a
 * feature, run one engine call and read the codes and metrics back from the elements. Expected
 * numbers come from small fixture fonts, from HarfBuzz or from the font's own advance functions.
 */
#include <gtest/gtest.h>

#include <hb-ot.h>
#include <hb.h>

#include <string>
#include <vector>

#include "host/fonttables/FontTables.h"
#include "player/text/fontengine/font/device/FontLibraryContext.h"
#include "player/text/fontengine/font/unicode/UnicodeProperties.h"
#include "player/text/fontengine/font/unicode/Utf16.h"
#include "player/text/fontengine/layout/LayoutBuffer.h"
#include "player/text/fontengine/layout/opentype/FeatureSelection.h"
#include "player/text/fontengine/layout/opentype/OpenTypeTables.h"
#include "tests/player/text/fontengine/FontEngineTestClient.h"
#include "tests/player/text/fontengine/FontTestSupport.h"

namespace fontengine {
namespace feature_selection_test {

// Unpacks a tag from its highest byte down, so 0x6C61746E reads as "latn".
std::string tagText(uint32_t tag) { return {char(tag >> 24), char(tag >> 16), char(tag >> 8), char(tag)}; }

TEST(FeatureSelectionTest, ScriptTagsByCode)
{
    // Codes without a script of their own, negative ones included, fall back to "DFLT". Two codes
    // may share a tag, as 27 and 30 do, and shorter names are padded with a space to four
    // characters.
    const std::pair<int32_t, const char*> cases[] = {
        {0, "DFLT"},  {1, "arab"},  {14, "dev2"}, {27, "kana"}, {30, "kana"}, {34, "lao "},
        {35, "latn"}, {64, "DFLT"}, {65, "DFLT"}, {253, "DFLT"}, {254, "DFLT"}, {255, "DFLT"}, {-1, "DFLT"}};
    for (auto [code, tag] : cases)
        EXPECT_EQ(tagText(scriptTagForCode(code)), tag) << code;
}

TEST(FeatureSelectionTest, BoundedCopiesAndCounts)
{
    char destination[4] = {};
    EXPECT_EQ(copyBounded(destination, 4, "abc", 3), 0);
    EXPECT_STREQ(destination, "abc");
    // Three characters do not fit in a capacity of two, and the call must refuse instead of
    // truncating. The 'a' left by the first copy shows that the destination was not touched.
    EXPECT_EQ(copyBounded(destination, 2, "xyz", 3), -2);
    EXPECT_EQ(destination[0], 'a') << "nothing copied on failure";
    EXPECT_EQ(copyBounded(nullptr, 4, "a", 1), -1);
    EXPECT_EQ(boundedLength("abc", 2), 2);
    EXPECT_EQ(boundedLength(nullptr, 5), 0);
    EXPECT_EQ(compareCounted("ab", 2, "abc", 3), -1);
    EXPECT_EQ(compareCounted("abd", 3, "abc", 3), 1);
    // The comparison is not symmetric: a longer first string that begins with the second counts as
    // equal, while a shorter first string, as in "ab" against "abc", sorts below it.
    EXPECT_EQ(compareCounted("abcd", 4, "abc", 3), 0);
}

class FeatureRunTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        destroyLayoutBuffer(buffer);
        EXPECT_EQ(client.liveBlocks(), 0u);
    }
    // Glyph ids travel through the text path as UTF-16 units, so they must fit in 16 bits and stay
    // out of the surrogate range to give one element each. The elements are then switched to the
    // glyph kind, so that their codes are taken as glyph ids. The previous buffer is released
    // first, which lets a test call this repeatedly.
    void fill(FontObject* font, const std::vector<uint32_t>& glyphs)
    {
        destroyLayoutBuffer(buffer);
        buffer = createLayoutBuffer(&client, &error, 0);
        std::u16string units(glyphs.begin(), glyphs.end());
        buffer->appendText(reinterpret_cast<const uint16_t*>(units.data()), 0, int32_t(units.size()), decodeUtf16, 0);
        for (int32_t i = 0; i < buffer->count(); ++i) {
            buffer->element(i).fontOrGroupBox = font;
            buffer->element(i).flags = (buffer->element(i).flags & ~element_flags::kKindMask) | kElementGlyph;
        }
    }
    std::vector<uint32_t> codes() const
    {
        std::vector<uint32_t> out;
        for (int32_t i = 0; i < buffer->count(); ++i)
            out.push_back(buffer->element(i).code);
        return out;
    }

    test::TestClient client;
    int32_t error = 0;
    LayoutBuffer* buffer = nullptr;
};

TEST_F(FeatureRunTest, FeaturesNoElementAsksForAreNotRequested)
{
    test::OpenedFont font(test::readFile(std::string(FONTENGINE_LAYOUT_FIXTURE_DIR) + "/lookups.ttf"));
    fill(font.font, {1, 2});
    // Only the second element carries the digit case, so a value of 2 also shows that a single
    // element in the range is enough to get the feature requested.
    for (uint32_t digitCase : {0u, 2u}) {
        buffer->element(1).attributes = (buffer->element(1).attributes & ~element_attributes::kDigitCaseMask) |
                                        digitCase << element_attributes::kDigitCaseShift;
        FeatureSettingSummary summary;
        collectFeatureSettings(buffer, 0, 2, &summary);
        uint32_t tags[kDefaultSubstitutionFeatures] = {};
        FeatureCondition conditions[kDefaultSubstitutionFeatures] = {};
        uint32_t source[kDefaultSubstitutionFeatures];
        FeatureCondition sourceConditions[kDefaultSubstitutionFeatures] = {};
        // Tags are numbered from 1 so that a zero in the output can only mean a feature that was
        // left out. Entry 2 has no condition and must come through as 3 in both rounds.
        for (int32_t k = 0; k < kDefaultSubstitutionFeatures; ++k)
            source[k] = uint32_t(k + 1);
        sourceConditions[6] = {nullptr, 2, 3, 2};
        sourceConditions[5] = {nullptr, 1, 3, 1};
        copyFeatureList(&summary, tags, sizeof(tags), conditions, sizeof(conditions), source, sourceConditions,
                        kDefaultSubstitutionFeatures);
        EXPECT_EQ(tags[6] != 0, digitCase == 2) << "onum with digit case " << digitCase;
        EXPECT_EQ(tags[5], 0u) << "nobody asks for lining figures";
        EXPECT_EQ(tags[2], 3u);
    }
}

TEST_F(FeatureRunTest, LigaturesFollowTheBoundarysLigatureLevel)
{
    test::OpenedFont font(test::readFile(std::string(FONTENGINE_LAYOUT_FIXTURE_DIR) + "/lookups.ttf"));
    const uint32_t f = 5, i = 6, fi = 15;
    // Levels 0 and 1 keep f and i apart, while 3 and 15 let them join into one glyph. That also
    // shortens the buffer, which is why whole code lists are compared.
    const std::pair<uint32_t, std::vector<uint32_t>> cases[] = {{3, {fi}}, {1, {f, i}}, {0, {f, i}}, {15, {fi}}};
    for (const auto& [level, expected] : cases) {
        fill(font.font, {f, i});
        // Boundary 1 lies between the two glyphs. Its old level is cleared first, because OR-ing
        // into leftover bits would give a different level.
        buffer->boundary(1) = (buffer->boundary(1) & ~boundary_bits::kLigatureMask) |
                              uint64_t(level) << boundary_bits::kLigatureShift;
        applyOpenTypeFeatures(buffer, 0, 2, 0, openTypeTag("latn"), nullptr, 0, nullptr, 0);
        EXPECT_EQ(codes(), expected) << "ligature level " << level;
    }
    fill(font.font, {f, i});
    buffer->element(0).flags = (buffer->element(0).flags & ~element_flags::kKindMask) | kElementSynthesizedGlyph;
    buffer->element(0).advance = 123;
    applyOpenTypeFeatures(buffer, 0, 2, 0, openTypeTag("latn"), nullptr, 0, nullptr, 0);
    EXPECT_EQ(codes(), (std::vector<uint32_t>{f, i})) << "a synthesized glyph is never substituted";
    EXPECT_EQ(buffer->element(0).advance, 123) << "and keeps its metrics";
}

TEST_F(FeatureRunTest, TableKerningOnlyWithoutGposKerning)
{
    test::OpenedFont kerned(test::readFile(test::fixturePath("kern.ttf")));
    fill(kerned.font, {1, 2, 3});
    for (int32_t k = 1; k <= 2; ++k)
        buffer->boundary(k) = (buffer->boundary(k) & ~boundary_bits::kKerningMask) | uint64_t(kKerningOn) << 39;
    applyOpenTypeFeatures(buffer, 0, 3, 0, openTypeTag("latn"), nullptr, 0, nullptr, 0);
    // A pair's kerning goes into the advance of its first glyph: 601 - 50 = 551 and 602 + 30 =
    // 632.
    EXPECT_EQ(buffer->element(0).advance, 601 - 50);
    EXPECT_EQ(buffer->element(1).advance, 602 + 30);

    // DejaVu Sans has a 'kern' table and 'GPOS' kerning: only the latter applies.
    test::OpenedFont dejaVu(test::readFile(FONTENGINE_DEJAVU_SANS));
    // HarfBuzz supplies both the glyph ids and the expected advance. Its default scale is the
    // font's units per em, so its positions compare directly with unscaled advances.
    hb_blob_t* blob = hb_blob_create_from_file(FONTENGINE_DEJAVU_SANS);
    hb_face_t* face = hb_face_create(blob, 0);
    hb_font_t* hbFont = hb_font_create(face);
    hb_buffer_t* hbBuffer = hb_buffer_create();
    hb_buffer_add_utf8(hbBuffer, "AV", -1, 0, -1);
    hb_buffer_guess_segment_properties(hbBuffer);
    hb_shape(hbFont, hbBuffer, nullptr, 0);
    unsigned count = 0;
    hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(hbBuffer, &count);
    hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(hbBuffer, &count);
    fill(dejaVu.font, {infos[0].codepoint, infos[1].codepoint});
    buffer->boundary(1) = (buffer->boundary(1) & ~boundary_bits::kKerningMask) | uint64_t(kKerningOn) << 39;
    applyOpenTypeFeatures(buffer, 0, 2, 0, openTypeTag("latn"), nullptr, 0, nullptr, 0);
    EXPECT_EQ(buffer->element(0).advance, positions[0].x_advance);
    // Guards against an empty comparison: HarfBuzz's kerned advance has to be smaller than the
    // plain one, otherwise the equality above would also hold with no kerning at all.
    EXPECT_LT(positions[0].x_advance, int32_t(hb_font_get_glyph_h_advance(hbFont, infos[0].codepoint)));
    hb_buffer_destroy(hbBuffer);
    hb_font_destroy(hbFont);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
}

TEST_F(FeatureRunTest, FullWidthGlyphsKeepTheHalfTheirClassSays)
{
    test::OpenedFont cjk(test::readFile(FONTENGINE_NOTO_CJK));
    int32_t glyphError = 0;
    uint32_t ideograph = glyphForChar(&glyphError, cjk.font, 0x3002);
    ASSERT_NE(ideograph, 0u);
    struct Case {
        uint32_t halfWidthClass;
        int32_t offset, advance, left, right;
    };
    // The full glyph is 1000 wide and classes 0 to 2 keep 500 of it. Shifting by -500 keeps the
    // right half, by -250 the middle and by 0 the left half, while class 3 leaves the width alone.
    // The right extent is the advance minus the offset, for example 500 + 250 = 750 for class 1.
    const Case cases[] = {{0, -500, 500, -500, 1000}, {1, -250, 500, -250, 750}, {2, 0, 500, 0, 500},
                          {3, 0, 1000, 0, 1000}};
    for (const Case& c : cases) {
        fill(cjk.font, {ideograph});
        buffer->element(0).attributes = (buffer->element(0).attributes & ~element_attributes::kHalfWidthMask) |
                                        c.halfWidthClass;
        computeGlyphAdvances(buffer, 0, 1, cjk.font, 0);
        EXPECT_EQ(buffer->placement(0).xOffset, c.offset) << c.halfWidthClass;
        EXPECT_EQ(buffer->element(0).advance, c.advance) << c.halfWidthClass;
        EXPECT_EQ(buffer->placement(0).leftExtent, c.left) << c.halfWidthClass;
        EXPECT_EQ(buffer->element(0).rightExtent, c.right) << c.halfWidthClass;
        EXPECT_TRUE(buffer->element(0).attributes & element_attributes::kPlaced);
    }
}

TEST_F(FeatureRunTest, DeviceFontsTakePixelAdvancesAtTheHintingResolution)
{
    host::FontTables tables;
    tables.configure({FONTENGINE_LIBERATION_SANS});
    // The installed pointer refers to a local object, so it has to be reset before this test
    // returns.
    host::FontTables::install(&tables);
    FontLibraryContext* context = createFontLibraryContext(&client, &error);
    std::u16string name = u"LiberationSans";
    FontObject* font = resolveDeviceFont(
        &error, context, {reinterpret_cast<const uint16_t*>(name.data()), int32_t(name.size()), 0, 0});
    ASSERT_NE(font, nullptr);
    uint32_t glyph = glyphForChar(&error, font, 'W');
    fill(font, {glyph});
    buffer->element(0).fontSize = 12 * kLayoutUnit;
    computeGlyphAdvances(buffer, 0, 1, font, 0x24000);
    int32_t pixels = getPixelAdvance(&error, font, glyph, 12);
    int32_t unitsPerEm = int32_t(getUnitsPerEm(font));
    // Converts whole pixels at size 12 back to font units, and the added 6 is half the divisor,
    // which rounds to nearest. With 2048 units per em, 11 pixels give (22528 + 6) / 12 = 1877.
    EXPECT_EQ(buffer->element(0).advance, (pixels * unitsPerEm + 6) / 12);
    // The same element measured with a last argument of 0 gets the plain design advance, so the
    // difference comes from that argument alone.
    computeGlyphAdvances(buffer, 0, 1, font, 0);
    EXPECT_EQ(buffer->element(0).advance, getAdvanceWidth(&error, font, glyph));
    EXPECT_EQ(error, 0);
    // The elements point at a font obtained through the context, so the buffer goes first and does
    // not wait for TearDown. The null keeps TearDown from destroying it again.
    destroyLayoutBuffer(buffer);
    buffer = nullptr;
    destroyFontLibraryContext(context);
    host::FontTables::install(nullptr);
}

} // namespace feature_selection_test
} // namespace fontengine
