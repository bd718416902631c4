// FreeType's CFF hinter, the outside judge of the hinted glyph path: both
// hint only vertically, through blue zones, hint maps and counter maps, so
// the scaler's hinted outlines must give FreeType's points. FreeType
// interpolates its darkening curve where ours uses the rounded constants
// 963 and 0.413; the two agree exactly below 1667 thousandths of an em
// times pixels per em, so darkened outlines are compared at small sizes.
// Three glyphs of FreeSerif, game tiles and a Malayalam ligature whose
// stems overlap and invert, place one edge differently.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_DRIVER_H
#include FT_MODULE_H

#include "player/text/fontengine/FontTestSupport.h"
#include "player/text/fontengine/scaler/GlyphScaler.h"
#include "player/text/fontengine/scaler/cff/OutlineContours.h"

namespace fontengine {
namespace freetype_hinted_outline_oracle_test {

constexpr int64_t kHintedTolerance = 2048; // 1/32 pixel

struct HintedOracleCounts {
    int glyphs = 0;
    int mismatches = 0;
};

HintedOracleCounts compareHinted(const std::string& path, int faceIndex, int ppem, uint32_t glyphStep,
                                 bool darkened = false, int allowed = 0)
{
    HintedOracleCounts counts;
    FT_Library library;
    EXPECT_EQ(FT_Init_FreeType(&library), 0);
    // 1 selects the judge's current CFF hinter rather than its legacy one.
    FT_UInt engine = 1;
    FT_Bool noDarkening = !darkened;
    EXPECT_EQ(FT_Property_Set(library, "cff", "hinting-engine", &engine), 0);
    EXPECT_EQ(FT_Property_Set(library, "cff", "no-stem-darkening", &noDarkening), 0);
    const std::vector<uint8_t> bytes = test::readFile(path);
    FT_Face face;
    EXPECT_EQ(FT_New_Memory_Face(library, bytes.data(), FT_Long(bytes.size()), faceIndex, &face), 0) << path;
    EXPECT_EQ(FT_Set_Pixel_Sizes(face, 0, FT_UInt(ppem)), 0);

    test::OpenedFont font(bytes, faceIndex);
    test::TestClient memory, output;
    int32_t error = 0;
    GlyphScaler* scaler = createGlyphScaler(&memory, &error, font.font, &output, GlyphScaler::kGrey,
                                            GlyphScaler::kHinting | (darkened ? GlyphScaler::kStemDarkening : 0));
    setCurveMode(scaler, &error, OutlineCollector::kCubic);
    const GlyphTransform transform{ppem << 16, 0, 0, ppem << 16, 0, 0};
    GlyphOutline outline;
    for (uint32_t glyph = 0; glyph < uint32_t(face->num_glyphs); glyph += glyphStep) {
        EXPECT_EQ(FT_Load_Glyph(face, glyph, FT_LOAD_NO_BITMAP), 0);
        renderGlyphOutline(scaler, &error, glyph, transform, &outline);
        EXPECT_EQ(error, 0) << path << " glyph " << glyph;
        ++counts.glyphs;
        const test::Contours expected = test::freeTypeContours(face->glyph->outline);
        const test::Contours actual = test::ourContours(outline);
        if (!test::sameOutline(expected, actual, kHintedTolerance) && ++counts.mismatches > allowed &&
            counts.mismatches <= allowed + 3)
            ADD_FAILURE() << path << " " << ppem << " ppem glyph " << glyph << "\n FreeType "
                          << test::describe(expected) << "\n ours     " << test::describe(actual);
    }
    output.free(&output, outline.words);
    destroyGlyphScaler(scaler);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return counts;
}

TEST(FreeTypeHintedOutlineOracle, FreeSansAtTextSizes)
{
    for (int ppem : {10, 12, 16, 24}) {
        const HintedOracleCounts counts = compareHinted(FONTENGINE_FREESANS, 0, ppem, 1);
        EXPECT_EQ(counts.mismatches, 0) << ppem << " ppem, of " << counts.glyphs;
    }
}

TEST(FreeTypeHintedOutlineOracle, FreeSerifAtTextSizes)
{
    std::string path = FONTENGINE_FREESANS;
    path = path.substr(0, path.rfind('/') + 1) + "FreeSerif.otf";
    for (int ppem : {10, 12, 16, 24}) {
        const HintedOracleCounts counts = compareHinted(path, 0, ppem, 1, false, 3);
        EXPECT_LE(counts.mismatches, 3) << ppem << " ppem, of " << counts.glyphs;
    }
}

TEST(FreeTypeHintedOutlineOracle, NotoSansCjkScGlyphs)
{
    for (int ppem : {12, 16}) {
        const HintedOracleCounts counts = compareHinted(FONTENGINE_NOTO_CJK, 2, ppem, 23);
        EXPECT_EQ(counts.mismatches, 0) << ppem << " ppem, of " << counts.glyphs;
    }
}

TEST(FreeTypeHintedOutlineOracle, DarkenedFreeSans)
{
    for (int ppem : {8, 10, 12}) {
        const HintedOracleCounts counts = compareHinted(FONTENGINE_FREESANS, 0, ppem, 1, true);
        EXPECT_EQ(counts.mismatches, 0) << ppem << " ppem, of " << counts.glyphs;
    }
}

} // namespace freetype_hinted_outline_oracle_test
} // namespace fontengine
