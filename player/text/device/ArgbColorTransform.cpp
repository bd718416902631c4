/*
 * Transforms the four bytes of a colour separately and joins them again by their shifts.
 */
#include "player/text/device/ArgbColorTransform.h"

#include <algorithm>

namespace coreplayer {

namespace {

uint32_t channel(uint32_t argb, int32_t shift, const ColorTransform::Pair& pair)
{
    const int32_t value = int32_t((argb >> shift) & 0xff);
    // A byte of 200 with multiplier 128 and offset 10 gives (25600 >> 8) + 10 = 110; a multiplier
    // of 256 keeps the byte.
    const int32_t scaled = ((value * int32_t(pair.multiplier)) >> 8) + int32_t(pair.offset);
    return uint32_t(std::clamp(scaled, 0, 255)) << shift;
}

} // namespace

uint32_t applyToArgb(const ColorTransform& transform, uint32_t argb)
{
    if (transform.flags == 0)
        return argb;
    return channel(argb, 24, transform.alpha) | channel(argb, 16, transform.red) | channel(argb, 8, transform.green)
        | channel(argb, 0, transform.blue);
}

} // namespace coreplayer
