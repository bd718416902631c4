#pragma once

// A display list painted in software into ARGB pixels over white, and the
// ink of a line of DejaVu Sans as FreeType renders it unhinted in grey, to
// judge what a text field drew.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "player/display/DisplayList.h"
#include "player/display/RenderTransform.h"
#include "player/display/SObject.h"
#include "player/display/StageSettings.h"
#include "player/render/raster/PixelRows.h"
#include "player/render/raster/RasterContext.h"
#include "player/text/InkMeasure.h"

namespace coreplayer::test {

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

    void paint(CorePlayer* player) { paintThrough(player, SRECT{0, m_width, 0, m_height}); }

    // Only the pixels inside the rectangle painted, as a frame repaints a
    // dirty rectangle of the stage.
    void paintThrough(CorePlayer* player, const SRECT& clip)
    {
        SObject* root = m_list.rootNode();
        root->collectDirtyRegions(m_list.stageMatrix(), 0);
        m_context.beginPaint(nullptr, nullptr, m_factor);
        m_context.attachDestination(reinterpret_cast<uint8_t*>(pixels.data()), m_width * 4, m_height, kDestinationAlpha32);
        m_context.setPaintBounds(clip);
        m_context.resetEdges();
        m_context.setClipRects(&clip, 1);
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
    explicit FreeTypeLine(const char* path) : m_face(path) {}
    bool ready() const { return m_face.ready(); }

    // Pixels, y down: a pen x for each character, one baseline.
    InkMeasure render(const std::u32string& text, float size, const std::vector<float>& pens, float penY, int32_t width,
                      int32_t height)
    {
        std::vector<int32_t> coverage(size_t(width * height), 0);
        for (size_t i = 0; i < text.size() && i < pens.size(); ++i)
            m_face.paintGlyph(m_face.glyphOf(text[i]), size, pens[i], penY, [&](int32_t x, int32_t y, int32_t value) {
                if (x >= 0 && x < width && y >= 0 && y < height)
                    coverage[size_t(y * width + x)] += value;
            });
        InkMeasure out;
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                out.add(x, y, std::min(coverage[size_t(y * width + x)], 255));
        return out;
    }

private:
    FreeTypeFace m_face;
};

} // namespace coreplayer::test
