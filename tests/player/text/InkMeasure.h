#pragma once

// The ink of painted glyphs (box, summed coverage, centre) and FreeType's
// unhinted grey rendering of one glyph, the judge text drawing is held to.

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H
#include FT_OUTLINE_H
#include FT_BBOX_H

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace coreplayer::test {

// Coverage on a pixel grid: its ink box, sum and centre.
struct InkMeasure {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int64_t sum = 0;
    double momentX = 0, momentY = 0;
    bool inked = false;

    double centreX() const { return momentX / double(sum); }
    double centreY() const { return momentY / double(sum); }
    void add(int32_t x, int32_t y, int32_t value)
    {
        if (value <= 0)
            return;
        if (!inked) {
            left = right = x;
            top = bottom = y;
            inked = true;
        }
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
        sum += value;
        momentX += (x + 0.5) * value;
        momentY += (y + 0.5) * value;
    }
};

// Within a pixel of the judge's ink box, the coverage within 15 % and its
// centre within tolerance pixels, once the centre is moved by shift (x
// right, y up).
inline void expectInkLike(const InkMeasure& ours, const InkMeasure& judged, double centreTolerance,
                          double shift = 0)
{
    ASSERT_TRUE(ours.inked) << "nothing drawn";
    ASSERT_TRUE(judged.inked);
    EXPECT_NEAR(ours.left, judged.left, 1);
    EXPECT_NEAR(ours.right, judged.right, 1);
    EXPECT_NEAR(ours.top, judged.top, 1);
    EXPECT_NEAR(ours.bottom, judged.bottom, 1);
    EXPECT_NEAR(double(ours.sum), double(judged.sum), 0.15 * double(judged.sum));
    EXPECT_NEAR(ours.centreX() - shift, judged.centreX(), centreTolerance);
    EXPECT_NEAR(ours.centreY() + shift, judged.centreY(), centreTolerance);
}

// A face of a font file, glyphs rendered in grey (unhinted unless asked), each with its
// origin on its own unrounded pen.
class FreeTypeFace {
public:
    explicit FreeTypeFace(const char* path, int32_t faceIndex = 0)
    {
        if (FT_Init_FreeType(&m_library) != 0)
            return;
        // Hinted CFF glyphs are judged as the renderer hints them, without
        // emboldening their stems.
        const FT_Bool noDarkening = 1;
        FT_Property_Set(m_library, "cff", "no-stem-darkening", &noDarkening);
        if (FT_New_Face(m_library, path, faceIndex, &m_face) != 0)
            m_face = nullptr;
    }
    ~FreeTypeFace()
    {
        if (m_face)
            FT_Done_Face(m_face);
        FT_Done_FreeType(m_library);
    }
    FreeTypeFace(const FreeTypeFace&) = delete;
    FreeTypeFace& operator=(const FreeTypeFace&) = delete;

    bool ready() const { return m_face; }
    uint32_t glyphOf(char32_t code) const { return FT_Get_Char_Index(m_face, code); }

    // Pixels, y down; each covered pixel handed to add(x, y, coverage).
    template <class Add>
    void paintGlyph(uint32_t glyph, float size, float penX, float penY, Add&& add, bool hinted = false)
    {
        FT_Set_Char_Size(m_face, 0, FT_F26Dot6(std::lround(size * 64)), 72, 72);
        if (FT_Load_Glyph(m_face, glyph, (hinted ? FT_LOAD_DEFAULT : FT_LOAD_NO_HINTING) | FT_LOAD_NO_BITMAP) != 0)
            return;
        const float wholeX = std::floor(penX), wholeY = std::floor(penY);
        FT_Outline_Translate(&m_face->glyph->outline, FT_Pos(std::lround((penX - wholeX) * 64)),
                             -FT_Pos(std::lround((penY - wholeY) * 64)));
        if (FT_Render_Glyph(m_face->glyph, FT_RENDER_MODE_NORMAL) != 0)
            return;
        const FT_Bitmap& bitmap = m_face->glyph->bitmap;
        for (uint32_t row = 0; row < bitmap.rows; ++row)
            for (uint32_t column = 0; column < bitmap.width; ++column)
                add(int32_t(wholeX) + m_face->glyph->bitmap_left + int32_t(column),
                    int32_t(wholeY) - m_face->glyph->bitmap_top + int32_t(row),
                    int32_t(bitmap.buffer[row * bitmap.pitch + column]));
    }

    // The unhinted advance at the size, pixels.
    double advance(uint32_t glyph, float size)
    {
        FT_Set_Char_Size(m_face, 0, FT_F26Dot6(std::lround(size * 64)), 72, 72);
        if (FT_Load_Glyph(m_face, glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
            return 0;
        return double(m_face->glyph->linearHoriAdvance) / 65536.0;
    }

    // The unhinted outline at the size: its exact box (pixels, y up) and
    // its number of contours; all zero when the glyph does not load.
    struct OutlineShape {
        double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
        int32_t contours = 0;
    };
    OutlineShape outlineShape(uint32_t glyph, float size)
    {
        OutlineShape out;
        FT_Set_Char_Size(m_face, 0, FT_F26Dot6(std::lround(size * 64)), 72, 72);
        if (FT_Load_Glyph(m_face, glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
            return out;
        FT_BBox box;
        if (FT_Outline_Get_BBox(&m_face->glyph->outline, &box) != 0)
            return out;
        out = {box.xMin / 64.0, box.yMin / 64.0, box.xMax / 64.0, box.yMax / 64.0, m_face->glyph->outline.n_contours};
        return out;
    }

    InkMeasure glyphInk(uint32_t glyph, float size, float penX, float penY, bool hinted = false)
    {
        InkMeasure out;
        paintGlyph(
            glyph, size, penX, penY, [&out](int32_t x, int32_t y, int32_t value) { out.add(x, y, value); }, hinted);
        return out;
    }

private:
    FT_Library m_library = nullptr;
    FT_Face m_face = nullptr;
};

} // namespace coreplayer::test
