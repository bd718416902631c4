/*
 * Derives a pass's whole-pixel rectangles from its fractional destination.
 */
#include "player/gpu/filters/GpuFilterPass.h"

#include <cmath>

namespace coreplayer {

void GpuFilterPass::setDestination(float x0, float y0, float x1, float y1)
{
    // A destination from 10.4 to 20.6 gives pixels 10 to 21 and inner 11 to 20.
    destination = {x0, y0, x1, y1};
    destinationPixels = {int32_t(std::lround(x0)), int32_t(std::lround(x1)), int32_t(std::lround(y0)),
                         int32_t(std::lround(y1))};
    inner = {int32_t(std::ceil(x0)), int32_t(std::floor(x1)), int32_t(std::ceil(y0)), int32_t(std::floor(y1))};
    outer = destinationPixels;
}

void GpuFilterPass::addBorder(int32_t border)
{
    const float b = float(border);
    // Saved first, because setDestination overwrites it. A border of 8 on 0 to 100 moves the
    // destination to 8 to 108 and widens the pixels to 0 to 116.
    const SRECT pixels = destinationPixels;
    setDestination(destination.x0 + b, destination.y0 + b, destination.x1 + b, destination.y1 + b);
    destinationPixels = {pixels.xmin, pixels.xmax + 2 * border, pixels.ymin, pixels.ymax + 2 * border};
    outer = destinationPixels;
}

} // namespace coreplayer
