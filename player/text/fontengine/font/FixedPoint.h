#pragma once

#include <cstdint>

namespace fontengine {

// The library's fixed-point forms: 16.16 for outlines, scales and hinting,
// 21.11 (2048 = one pixel) for layout positions. Every operation works on
// int32 inputs through a 64-bit intermediate, rounds to nearest with halves
// toward positive infinity and saturates instead of wrapping.

int32_t fixedMul16(int32_t a, int32_t b);
int32_t fixedDiv16(int32_t a, int32_t b);
int32_t fixedMul11(int32_t a, int32_t b);
int32_t fixedDiv11(int32_t a, int32_t b);

// a * b / c, rounded; the ratio scaling of glyph and layout code. Divisors of
// 2^27 and 2^22, the hot ones, are shifts.
int32_t fixedMulDiv(int32_t a, int32_t b, int32_t c);

// round(unitsPerEm * v / 2048): a default given in 1/2048 em, in the font's units.
int32_t scaleDefault(int32_t unitsPerEm, int32_t v);

// round(value * ppem / unitsPerEm) through 21.11, as the metric getters scale.
int32_t scaleToPixels(int32_t value, int32_t ppem, int32_t unitsPerEm);

} // namespace fontengine
