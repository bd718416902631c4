#pragma once

// 16.16 fixed-point arithmetic on signed 64-bit intermediates.

#include <cstdint>

namespace coreplayer {

// (x·y + 0x8000) >> 16; the low 32 bits.
int32_t fixedMul(int32_t x, int32_t y);
// x·65536/y rounded to nearest, halves away from zero, saturated to 32 bits;
// 0 when y is 0.
int32_t fixedDiv(int32_t x, int32_t y);

} // namespace coreplayer
