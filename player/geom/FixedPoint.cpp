/*
 * Multiplies and divides 16.16 numbers through 64-bit intermediates.
 */
#include "player/geom/FixedPoint.h"

#include <algorithm>

namespace coreplayer {

int32_t fixedMul(int32_t x, int32_t y)
{
    return static_cast<int32_t>(static_cast<uint64_t>((int64_t{x} * y + 0x8000) >> 16));
}

int32_t fixedDiv(int32_t x, int32_t y)
{
    if (y == 0)
        return 0;
    // One extra bit is kept for rounding: 1 / 0x20000 gives q = 1, which is odd, so r becomes 1.
    const int64_t q = int64_t{x} * (int64_t{1} << 17) / y;
    int64_t r = q / 2;
    if (q % 2 != 0)
        r += q > 0 ? 1 : -1;
    return static_cast<int32_t>(std::clamp<int64_t>(r, INT32_MIN, INT32_MAX));
}

} // namespace coreplayer
