/*
 * Blends the start and end stops and matrices into the base fill's own fields, which hold what is
 * drawn. update writes the stops directly, so it also refreshes the translucency flag and the ramp
 * hash itself.
 */
#include "player/gpu/renderer/GpuMorphGradientFill.h"

#include <algorithm>

#include "player/gpu/renderer/GpuMorphBitmapFill.h"
#include "player/gpu/renderer/MorphChannel.h"

namespace coreplayer {

void GpuMorphGradientFill::setStops(int32_t n, const uint32_t* startArgb, const uint8_t* startStopRatios,
                                    const uint32_t* endArgb, const uint8_t* endStopRatios)
{
    stopCount = std::clamp(n, 0, kMaxStops);
    std::copy_n(startArgb, stopCount, startColors);
    std::copy_n(startStopRatios, stopCount, startRatios);
    std::copy_n(endArgb, stopCount, endColors);
    std::copy_n(endStopRatios, stopCount, endRatios);
}

void GpuMorphGradientFill::setMatrices(const MATRIX& start, const MATRIX& end)
{
    startMatrix = start;
    endMatrix = end;
}

void GpuMorphGradientFill::update(float ratio)
{
    // lastRatio starts at -1, so the first update at ratio 0 is worked out too.
    if (ratio == lastRatio)
        return;
    const int64_t t = morph_channel::truncatedRatio(ratio);
    for (int32_t i = 0; i < stopCount; ++i) {
        ratios[i] = static_cast<uint8_t>(morph_channel::between(startRatios[i], endRatios[i], t));
        colors[i] = morph_channel::argbBetween(startColors[i], endColors[i], t);
    }
    // Both calls below read only the first count colours, so count and colours are set first.
    count = stopCount;
    takeTranslucencyFromColors();
    rehash();
    lastRatio = ratio;
    setMatrix(morphMatrixBetween(startMatrix, endMatrix, t));
}

} // namespace coreplayer
