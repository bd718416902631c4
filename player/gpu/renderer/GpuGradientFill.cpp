/*
 * Holds a gradient's stops, spread, focal point and matrix in the form the renderer samples. The
 * setters for stops, spread and interpolation end in rehash; a subclass that writes the fields
 * directly, as the morph fill does, has to call it itself.
 */
#include "player/gpu/renderer/GpuGradientFill.h"

#include <algorithm>
#include <bit>

namespace coreplayer {

void GpuGradientFill::setStops(int32_t n, const uint32_t* argb, const uint8_t* stopRatios)
{
    count = std::clamp(n, 0, kMaxStops);
    std::copy_n(argb, count, colors);
    std::copy_n(stopRatios, count, ratios);
    takeTranslucencyFromColors();
    rehash();
}

void GpuGradientFill::setSpread(int32_t value)
{
    spread = value;
    rehash();
}

void GpuGradientFill::setInterpolation(int32_t value)
{
    interpolation = value;
    rehash();
}

void GpuGradientFill::setFocal(float value)
{
    focal = std::clamp(value, -kFocalLimit, kFocalLimit);
}

void GpuGradientFill::setMatrix(const MATRIX& value)
{
    // A linear ramp spans the whole 32768-unit square, the others its 16384-unit half: a of 65536
    // (1.0) gives 32768 or 16384.
    const float divisor = type == kLinear ? 2.0f : 4.0f;
    matrix[0] = static_cast<float>(value.a) / divisor;
    matrix[1] = static_cast<float>(value.b) / divisor;
    matrix[2] = static_cast<float>(value.c) / divisor;
    matrix[3] = static_cast<float>(value.d) / divisor;
    // With a 65536 and c 0, tx moves back by 16384; the sum is taken in 64 bits because two large
    // elements would overflow 32.
    if (type == kLinear) {
        // Ramp 0..1 starts at the square's corner -16384, not its centre.
        matrix[4] = static_cast<float>(int64_t{value.tx} - ((int64_t{value.a} + value.c) >> 2));
        matrix[5] = static_cast<float>(int64_t{value.ty} - ((int64_t{value.b} + value.d) >> 2));
    } else {
        matrix[4] = static_cast<float>(value.tx);
        matrix[5] = static_cast<float>(value.ty);
    }
}

void GpuGradientFill::rehash()
{
    uint32_t h = static_cast<uint32_t>(count) ^ (static_cast<uint32_t>(type) << 4) ^
                 (static_cast<uint32_t>(interpolation) << 6);
    // Rotating each colour by its index makes the order of the stops count.
    for (int32_t i = 0; i < count; ++i)
        h ^= std::rotr(colors[i], i);
    h ^= h >> 16;
    h ^= (h >> 8) & 0xff;
    rampHash = h;
}

void GpuGradientFill::takeTranslucencyFromColors()
{
    translucent = std::any_of(colors, colors + count, [](uint32_t argb) { return (argb >> 24) < 0xff; });
}

} // namespace coreplayer
