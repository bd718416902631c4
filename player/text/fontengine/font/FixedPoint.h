#pragma once

#include <cstdint>

namespace fontengine {

// The library's fixed-point forms: 16.16 for outlines, scales and hinting,
// 21.11 (2048 = one pixel) for layout positions. Every operation works on
// int32 inputs through a 64-bit intermediate, rounds to nearest with halves
// toward positive infinity and saturates instead of wrapping.

// The 16.16 forms are inline: outline scaling and hinting call them for
// every point.
inline int32_t fixedMul16(int32_t a, int32_t b)
{
    const int64_t p = int64_t(a) * b;
    constexpr int64_t kBound = (int64_t(1) << 47) - 1;
    if (p > kBound)
        return INT32_MAX;
    if (p < -kBound)
        return INT32_MIN;
    return int32_t((p + 0x8000) >> 16);
}

inline int32_t fixedDiv16(int32_t a, int32_t b)
{
    if (b == 0)
        return a >= 0 ? INT32_MAX : INT32_MIN;
    const bool negative = (a < 0) != (b < 0);
    const uint64_t magnitude = (a < 0 ? uint64_t(0) - uint64_t(int64_t(a)) : uint64_t(a)) << 16;
    const uint64_t divisor = b < 0 ? uint64_t(0) - uint64_t(int64_t(b)) : uint64_t(b);
    const uint64_t half = negative ? (divisor - 1) / 2 : divisor / 2;
    const uint64_t q = (magnitude + half) / divisor;
    if (q >= (uint64_t(1) << 31))
        return negative ? INT32_MIN : INT32_MAX;
    return negative ? -int32_t(q) : int32_t(q);
}

// Inline too: line measuring and justification call it for every gap.
inline int32_t fixedMul11(int32_t a, int32_t b)
{
    const int64_t p = int64_t(a) * b;
    constexpr int64_t kBound = (int64_t(1) << 42) - 1;
    if (p > kBound)
        return INT32_MAX;
    if (p < -kBound)
        return INT32_MIN;
    return int32_t((p + 0x400) >> 11);
}

int32_t fixedDiv11(int32_t a, int32_t b);

// a * b / c, rounded; the ratio scaling of glyph and layout code. Divisors of
// 2^27 and 2^22, the hot ones, are shifts.
int32_t fixedMulDiv(int32_t a, int32_t b, int32_t c);

// round(unitsPerEm * v / 2048): a default given in 1/2048 em, in the font's units.
int32_t scaleDefault(int32_t unitsPerEm, int32_t v);

// round(value * ppem / unitsPerEm) through 21.11, as the metric getters scale.
int32_t scaleToPixels(int32_t value, int32_t ppem, int32_t unitsPerEm);

} // namespace fontengine
