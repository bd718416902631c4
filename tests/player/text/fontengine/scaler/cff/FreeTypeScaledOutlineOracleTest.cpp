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

namespace fontengine {
namespace freetype_scaled_outline_oracle_test {

struct Point {
    int64_t x, y; // 16.16
    bool onCurve;
};
using Contours = std::vector<std::vector<Point>>;

constexpr int64_t kTolerance = 2048; // 1/32 pixel

Contours freeTypeContours(const FT_Outline& outline)
{
    Contours contours;
    int first = 0;
    for (int c = 0; c < outline.n_contours; ++c) {
        std::vector<Point> contour;
        for (int i = first; i <= outline.contours[c]; ++i)
            contour.push_back({int64_t(outline.points[i].x) * 1024, int64_t(outline.points[i].y) * 1024,
                               FT_CURVE_TAG(outline.tags[i]) == FT_CURVE_TAG_ON});
        contours.push_back(contour);
        first = outline.contours[c] + 1;
    }
    return contours;
}

// Path words as contours; the line that closes a contour on its start is
// not a point of FreeType's outline.
Contours ourContours(const GlyphOutline& outline)
{
    Contours contours;
    auto finish = [&] {
        if (contours.empty())
            return;
        auto& c = contours.back();
        if (c.size() > 1 && c.back().onCurve && c.back().x == c.front().x && c.back().y == c.front().y)
            c.pop_back();
    };
    for (int32_t i = 0; i < outline.wordCount;) {
        const int32_t type = outline.words[i++];
        const int32_t points = type == PathElement::kCubic ? 3 : type == PathElement::kQuadratic ? 2 : 1;
        if (type == PathElement::kMove) {
            finish();
            contours.emplace_back();
        }
        for (int32_t k = 0; k < points; ++k, i += 2)
            contours.back().push_back({outline.words[i], outline.words[i + 1], k == points - 1});
    }
    finish();
    return contours;
}

bool sameOutline(const Contours& a, const Contours& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t c = 0; c < a.size(); ++c) {
        if (a[c].size() != b[c].size())
            return false;
        for (size_t i = 0; i < a[c].size(); ++i)
            if (a[c][i].onCurve != b[c][i].onCurve || std::llabs(a[c][i].x - b[c][i].x) > kTolerance ||
                std::llabs(a[c][i].y - b[c][i].y) > kTolerance)
                return false;
    }
    return true;
}

std::string describe(const Contours& contours)
{
    std::string s;
    for (const auto& c : contours) {
        s += "[";
        for (const Point& p : c)
            s += (p.onCurve ? " " : " ~") + std::to_string(p.x / 65536.0) + "," + std::to_string(p.y / 65536.0);
        s += " ]";
    }
    return s;
}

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
        const Contours expected = freeTypeContours(face->glyph->outline);
        const Contours actual = ourContours(outline);
        if (!sameOutline(expected, actual)) {
            ++mismatches;
            ADD_FAILURE() << path << " " << ppem << " ppem glyph " << glyph << "\n FreeType " << describe(expected)
                          << "\n ours     " << describe(actual);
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
