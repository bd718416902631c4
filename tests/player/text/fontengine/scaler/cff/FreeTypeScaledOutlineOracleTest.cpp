// FreeType's unhinted CFF outlines at pixel sizes, the outside judge, against
// the glyph scaler's outline call with hinting and darkening off and cubic
// curves: the same contours, the same points and the same advances within
// 1/32 pixel. FreeType rounds its points to 1/64 pixel, and the scaler keeps
// pixels per font unit in 16.16, which at 12 ppem is 0.011993 for 0.012: a
// glyph 1500 units wide then lands 1/128 pixel short at its far side.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "player/text/fontengine/FontTestSupport.h"
#include "player/text/fontengine/font/BuiltinFont.h"
#include "player/text/fontengine/scaler/GlyphScaler.h"
#include "player/text/fontengine/scaler/cff/OutlineContours.h"

namespace fontengine {
namespace freetype_scaled_outline_oracle_test {

using test::Contours;

constexpr int64_t kTolerance = 2048; // 1/32 pixel

void compareBytesAtSize(const std::string& path, const std::vector<uint8_t>& bytes, int faceIndex, int ppem,
                        uint32_t glyphStep)
{
    FT_Library library;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face;
    ASSERT_EQ(FT_New_Memory_Face(library, bytes.data(), FT_Long(bytes.size()), faceIndex, &face), 0) << path;
    ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, FT_UInt(ppem)), 0);

    test::OpenedFont font(bytes, faceIndex);
    ASSERT_NE(font.font, nullptr);
    test::TestClient memory, output;
    int32_t error = 0;
    GlyphScaler* scaler = createGlyphScaler(&memory, &error, font.font, &output, GlyphScaler::kGrey, 0);
    ASSERT_NE(scaler, nullptr);
    setCurveMode(scaler, &error, OutlineCollector::kCubic);
    const GlyphTransform transform{ppem << 16, 0, 0, ppem << 16, 0, 0};
    GlyphOutline outline;
    int mismatches = 0;
    for (uint32_t glyph = 0; glyph < uint32_t(face->num_glyphs) && mismatches < 5; glyph += glyphStep) {
        ASSERT_EQ(FT_Load_Glyph(face, glyph, FT_LOAD_NO_HINTING), 0);
        renderGlyphOutline(scaler, &error, glyph, transform, &outline);
        ASSERT_EQ(error, 0) << path << " glyph " << glyph;
        const Contours expected = test::freeTypeContours(face->glyph->outline);
        const Contours actual = test::ourContours(outline);
        if (!test::sameOutline(expected, actual, kTolerance)) {
            ++mismatches;
            ADD_FAILURE() << path << " " << ppem << " ppem glyph " << glyph << "\n FreeType " << test::describe(expected)
                          << "\n ours     " << test::describe(actual);
        }
        EXPECT_NEAR(outline.penX, face->glyph->linearHoriAdvance, kTolerance) << path << " glyph " << glyph;
    }
    output.free(&output, outline.words);
    destroyGlyphScaler(scaler);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

void compareAtSize(const std::string& path, int faceIndex, int ppem, uint32_t glyphStep)
{
    compareBytesAtSize(path, test::readFile(path), faceIndex, ppem, glyphStep);
}

std::string besideFreeSans(const char* file)
{
    std::string path = FONTENGINE_FREESANS;
    return path.substr(0, path.rfind('/') + 1) + file;
}

TEST(FreeTypeScaledOutlineOracle, FreeSansAndFreeSerifAtTwoSizes)
{
    for (int ppem : {12, 37}) {
        compareAtSize(FONTENGINE_FREESANS, 0, ppem, 1);
        compareAtSize(besideFreeSans("FreeSerif.otf"), 0, ppem, 1);
    }
}

TEST(FreeTypeScaledOutlineOracle, NotoSansCjkScGlyphs)
{
    compareAtSize(FONTENGINE_NOTO_CJK, 2, 16, 23);
}

TEST(FreeTypeScaledOutlineOracle, TheBuiltInFontsNotdef)
{
    const std::vector<uint8_t> bytes(kBuiltinFontData, kBuiltinFontData + kBuiltinFontLength);
    compareBytesAtSize("built-in font", bytes, 0, 1000, 1);
}

} // namespace freetype_scaled_outline_oracle_test
} // namespace fontengine
