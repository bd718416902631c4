// FreeType's unhinted TrueType outlines, the outside judge of glyph loading,
// composites and emission: the same contours (FreeType's outline walked as
// moves, lines and conics, implied on-curve points included) and the same
// advances. Both round every scaled point to 1/64 pixel, but by different
// unit scalers, and composites add a separately rounded offset, so points
// may differ by 1/32 pixel; FreeType also keeps the points of a scaled or
// turned component in whole font units, which adds up to one font unit.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "player/text/fontengine/FontTestSupport.h"
#include "player/text/fontengine/scaler/GlyphScaler.h"
#include "player/text/fontengine/scaler/cff/OutlineContours.h"
#include "player/text/fontengine/scaler/truetype/TrueTypeFontPaths.h"

namespace fontengine::test {
namespace freetype_truetype_oracle_test {

void compareUnhinted(const TrueTypeTestFont& font, int ppem)
{
    const std::vector<uint8_t> bytes = readFile(font.path);
    ASSERT_FALSE(bytes.empty()) << font.path;
    FT_Library library;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face;
    ASSERT_EQ(FT_New_Memory_Face(library, bytes.data(), FT_Long(bytes.size()), 0, &face), 0);
    ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, FT_UInt(ppem)), 0);
    OpenedFont opened(bytes);
    TestClient memory, output;
    int32_t error = 0;
    GlyphScaler* scaler = createGlyphScaler(&memory, &error, opened.font, &output, GlyphScaler::kGrey, 0);
    ASSERT_NE(scaler, nullptr) << std::hex << error;
    const int64_t tolerance = 2048 + int64_t(ppem) * 65536 / face->units_per_EM;
    const GlyphTransform transform{ppem << 16, 0, 0, ppem << 16, 0, 0};
    GlyphOutline outline;
    int mismatches = 0;
    for (uint32_t glyph = 0; glyph < uint32_t(face->num_glyphs) && mismatches < 3; ++glyph) {
        ASSERT_EQ(FT_Load_Glyph(face, glyph, FT_LOAD_NO_HINTING), 0);
        renderGlyphOutline(scaler, &error, glyph, transform, &outline);
        ASSERT_EQ(error, 0) << font.name << " glyph " << glyph;
        const Contours expected = freeTypeDecomposedContours(face->glyph->outline);
        const Contours actual = ourContours(outline);
        if (!sameOutline(expected, actual, tolerance)) {
            ++mismatches;
            ADD_FAILURE() << font.name << " " << ppem << " ppem glyph " << glyph << "\n FreeType "
                          << describe(expected) << "\n ours     " << describe(actual);
        }
        EXPECT_NEAR(outline.penX, face->glyph->linearHoriAdvance, 1024) << font.name << " glyph " << glyph;
    }
    output.free(&output, outline.words);
    destroyGlyphScaler(scaler);
    EXPECT_EQ(memory.liveBlocks(), 0u);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

class FreeTypeTrueTypeOracle : public ::testing::TestWithParam<TrueTypeTestFont> {};

TEST_P(FreeTypeTrueTypeOracle, EveryGlyphUnhintedAt12And48Pixels)
{
    for (int ppem : {12, 48})
        compareUnhinted(GetParam(), ppem);
}

INSTANTIATE_TEST_SUITE_P(Fonts, FreeTypeTrueTypeOracle, ::testing::ValuesIn(trueTypeTestFonts()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace freetype_truetype_oracle_test
} // namespace fontengine::test
