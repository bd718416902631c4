// FreeType's classic TrueType interpreter (version 35, full hinting in both
// axes) judges the hinted outlines of Liberation Sans and Serif in the
// render mode without oversampling: the same contours, points and advances.
// A handful of glyphs per size differ (composites whose own programs shift
// contours after their components were hinted, and glyphs whose programs
// FreeType forgives); the count stays small. Liberation Mono and DejaVu,
// whose programs lean on diagonal vectors, differ in more glyphs and are
// judged only by the pedantic interpreter (HintedTrueTypeFontsTest).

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
#include "player/text/fontengine/scaler/truetype/TrueTypeFontPaths.h"

namespace fontengine::test {
namespace freetype_hinted_truetype_oracle_test {

// FreeType truncates implied on-curve points to 1/64 pixel, the scaler
// keeps them exact: 1/32 pixel covers both roundings.
constexpr int64_t kHintedTrueTypeTolerance = 2048;
constexpr int kAllowedMismatches = 6;

int countHintedMismatches(const std::string& path, int ppem)
{
    const std::vector<uint8_t> bytes = readFile(path);
    EXPECT_FALSE(bytes.empty()) << path;
    FT_Library library;
    FT_Init_FreeType(&library);
    FT_UInt version = 35;
    FT_Property_Set(library, "truetype", "interpreter-version", &version);
    FT_Face face;
    EXPECT_EQ(FT_New_Memory_Face(library, bytes.data(), FT_Long(bytes.size()), 0, &face), 0);
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(ppem));
    OpenedFont opened(bytes);
    TestClient memory, output;
    int32_t error = 0;
    GlyphScaler* scaler = createGlyphScaler(&memory, &error, opened.font, &output, GlyphScaler::kMono,
                                            GlyphScaler::kHinting);
    const GlyphTransform transform{ppem << 16, 0, 0, ppem << 16, 0, 0};
    GlyphOutline outline;
    int mismatches = 0;
    for (uint32_t glyph = 0; glyph < uint32_t(face->num_glyphs); ++glyph) {
        FT_Load_Glyph(face, glyph, FT_LOAD_TARGET_MONO);
        renderGlyphOutline(scaler, &error, glyph, transform, &outline);
        EXPECT_EQ(error, 0) << path << " glyph " << glyph;
        EXPECT_EQ(outline.penX, face->glyph->advance.x * 1024) << path << " glyph " << glyph;
        const Contours expected = freeTypeDecomposedContours(face->glyph->outline);
        const Contours actual = ourContours(outline);
        if (!sameOutline(expected, actual, kHintedTrueTypeTolerance) && ++mismatches > kAllowedMismatches)
            ADD_FAILURE() << path << " " << ppem << " ppem glyph " << glyph << "\n FreeType " << describe(expected)
                          << "\n ours     " << describe(actual);
    }
    output.free(&output, outline.words);
    destroyGlyphScaler(scaler);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return mismatches;
}

TEST(FreeTypeHintedTrueTypeOracle, LiberationFontsAtTextSizes)
{
    const std::string fonts[] = {FONTENGINE_LIBERATION_SANS, FONTENGINE_LIBERATION_SERIF};
    for (const std::string& font : fonts)
        for (int ppem : {9, 10, 12, 16})
            EXPECT_LE(countHintedMismatches(font, ppem), kAllowedMismatches) << font << " " << ppem;
}

} // namespace freetype_hinted_truetype_oracle_test
} // namespace fontengine::test
