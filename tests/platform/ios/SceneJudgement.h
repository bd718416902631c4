#pragma once

// Stage frames judged by cairo's drawing of the same scene (tools/scene): a
// pixel is wrong when a channel lies outside the range its judge's pixel
// and eight neighbours span, widened by the pixel's allowance. Where an
// edge crosses a pixel the two pictures may place it a sub-pixel apart;
// inside a shape they differ by rounding alone.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "host/view/HeadlessView.h"
#include "tools/scene/ScenePictures.h"

namespace vyr::stagetest {

struct Judgement {
    int32_t wrong = 0;
    int32_t firstX = -1, firstY = -1;
    uint32_t ours = 0, judged = 0;
};

// The rows from y0 up to, not including, y1; allowance holds a level per pixel.
inline Judgement judgeRows(const scene::Picture& ours, const scene::Picture& judged,
                           const std::vector<int32_t>& allowance, int32_t y0, int32_t y1)
{
    Judgement result;
    const int32_t width = ours.width;
    for (int32_t y = y0; y < y1; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const size_t at = size_t(y) * size_t(width) + size_t(x);
            bool inside = true;
            for (int shift = 0; shift < 24 && inside; shift += 8) {
                int32_t low = 255, high = 0;
                for (int32_t ny = std::max(y - 1, 0); ny <= std::min(y + 1, ours.height - 1); ++ny) {
                    for (int32_t nx = std::max(x - 1, 0); nx <= std::min(x + 1, width - 1); ++nx) {
                        const int32_t level =
                            int32_t(judged.pixels[size_t(ny) * size_t(width) + size_t(nx)] >> shift & 0xff);
                        low = std::min(low, level);
                        high = std::max(high, level);
                    }
                }
                const int32_t level = int32_t(ours.pixels[at] >> shift & 0xff);
                inside = level >= low - allowance[at] && level <= high + allowance[at];
            }
            if (inside)
                continue;
            if (result.wrong++ == 0) {
                result.firstX = x;
                result.firstY = y;
                result.ours = ours.pixels[at];
                result.judged = judged.pixels[at];
            }
        }
    }
    return result;
}

// The window's pixels, opaque.
inline scene::Picture windowPicture(const host::HeadlessView& window)
{
    scene::Picture picture{window.width(), window.height(),
                           std::vector<uint32_t>(size_t(window.width()) * size_t(window.height()))};
    for (int32_t y = 0; y < window.height(); ++y) {
        for (int32_t x = 0; x < window.width(); ++x)
            picture.pixels[size_t(y) * size_t(window.width()) + size_t(x)] = window.pixel(x, y) | 0xff000000u;
    }
    return picture;
}

} // namespace vyr::stagetest
