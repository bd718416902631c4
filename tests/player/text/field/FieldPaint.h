#pragma once

// A display list painted in software into ARGB pixels over white, and the
// ink of a line of DejaVu Sans as FreeType renders it unhinted in grey, to
// judge what a text field drew.

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "player/display/DisplayList.h"
#include "player/display/RenderTransform.h"
#include "player/display/SObject.h"
#include "player/display/StageSettings.h"
#include "player/render/raster/PixelRows.h"
#include "player/render/raster/RasterContext.h"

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

// The list's whole stage painted at an anti-aliasing factor (4 unless
// asked) into width x height pixels that show the stage's twips one to one.
class StagePainter {
public:
    StagePainter(DisplayList& list, int32_t width, int32_t height, int32_t shift = 2)
        : m_list(list), m_width(width), m_height(height), m_factor(1 << shift), pixels(size_t(width * height), 0)
    {
        StageMatrixRequest request;
        request.frame = SRECT{0, width * 20, 0, height * 20};
        request.view = SRECT{0, width, 0, height};
        request.shift = shift;
        m_list.computeStageMatrix(request);
    }

    void paint(CorePlayer* player)
    {
        SObject* root = m_list.rootNode();
        root->collectDirtyRegions(m_list.stageMatrix(), 0);
        m_context.beginPaint(nullptr, nullptr, m_factor);
        m_context.attachDestination(reinterpret_cast<uint8_t*>(pixels.data()), m_width * 4, m_height, kDestinationAlpha32);
        const SRECT whole{0, m_width, 0, m_height};
        m_context.setPaintBounds(whole);
        m_context.resetEdges();
        m_context.setClipRects(&whole, 1);
        m_context.addBackground(0xffffff, false, nullptr, 0);
        RenderTransform transform = RenderTransform::identity(player);
        transform.matrix = m_list.stageMatrix();
        root->update(m_context, transform, nullptr, nullptr, false);
        m_context.paintDirtyBits();
        m_context.resetEdges();
        m_context.releaseBackground();
    }

    uint32_t at(int32_t x, int32_t y) const { return pixels[size_t(y * m_width + x)]; }
    // How far each pixel is from white, by its green channel, within the box.
    InkMeasure ink(const SRECT& box) const
    {
        InkMeasure out;
        for (int32_t y = std::max(box.ymin, 0); y < std::min(box.ymax, m_height); ++y)
            for (int32_t x = std::max(box.xmin, 0); x < std::min(box.xmax, m_width); ++x)
                out.add(x, y, 255 - int32_t(at(x, y) >> 8 & 0xff));
        return out;
    }

private:
    DisplayList& m_list;
    int32_t m_width;
    int32_t m_height;
    int32_t m_factor;
    RasterContext m_context;

public:
    std::vector<uint32_t> pixels;
};

// FreeType's unhinted grey rendering of a line of text, each glyph's
// origin on its own unrounded pen; coverage summed and capped at 255.
class FreeTypeLine {
public:
    explicit FreeTypeLine(const char* path)
    {
        if (FT_Init_FreeType(&m_library) == 0 && FT_New_Face(m_library, path, 0, &m_face) != 0)
            m_face = nullptr;
    }
    ~FreeTypeLine()
    {
        if (m_face)
            FT_Done_Face(m_face);
        FT_Done_FreeType(m_library);
    }
    bool ready() const { return m_face; }

    // Pixels, y down: a pen x for each character, one baseline.
    InkMeasure render(const std::u32string& text, float size, const std::vector<float>& pens, float penY, int32_t width,
                      int32_t height)
    {
        std::vector<int32_t> coverage(size_t(width * height), 0);
        FT_Set_Char_Size(m_face, 0, FT_F26Dot6(std::lround(size * 64)), 72, 72);
        for (size_t i = 0; i < text.size() && i < pens.size(); ++i) {
            if (FT_Load_Glyph(m_face, FT_Get_Char_Index(m_face, text[i]), FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
                continue;
            const float penX = pens[i];
            const float wholeX = std::floor(penX), wholeY = std::floor(penY);
            FT_Outline_Translate(&m_face->glyph->outline, FT_Pos(std::lround((penX - wholeX) * 64)),
                                 -FT_Pos(std::lround((penY - wholeY) * 64)));
            if (FT_Render_Glyph(m_face->glyph, FT_RENDER_MODE_NORMAL) == 0) {
                const FT_Bitmap& bitmap = m_face->glyph->bitmap;
                for (uint32_t row = 0; row < bitmap.rows; ++row)
                    for (uint32_t column = 0; column < bitmap.width; ++column) {
                        const int32_t x = int32_t(wholeX) + m_face->glyph->bitmap_left + int32_t(column);
                        const int32_t y = int32_t(wholeY) - m_face->glyph->bitmap_top + int32_t(row);
                        if (x >= 0 && x < width && y >= 0 && y < height)
                            coverage[size_t(y * width + x)] += bitmap.buffer[row * bitmap.pitch + column];
                    }
            }
        }
        InkMeasure out;
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                out.add(x, y, std::min(coverage[size_t(y * width + x)], 255));
        return out;
    }

private:
    FT_Library m_library = nullptr;
    FT_Face m_face = nullptr;
};

// Within a pixel of the judge's ink box, the coverage within 15 % and its
// centre within tolerance pixels.
inline void expectInkLike(const InkMeasure& ours, const InkMeasure& judged, double centreTolerance)
{
    ASSERT_TRUE(ours.inked) << "nothing drawn";
    ASSERT_TRUE(judged.inked);
    EXPECT_NEAR(ours.left, judged.left, 1);
    EXPECT_NEAR(ours.right, judged.right, 1);
    EXPECT_NEAR(ours.top, judged.top, 1);
    EXPECT_NEAR(ours.bottom, judged.bottom, 1);
    EXPECT_NEAR(double(ours.sum), double(judged.sum), 0.15 * double(judged.sum));
    EXPECT_NEAR(ours.centreX(), judged.centreX(), centreTolerance);
    EXPECT_NEAR(ours.centreY(), judged.centreY(), centreTolerance);
}

} // namespace coreplayer::test
