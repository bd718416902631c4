#pragma once

#include <cstdint>

namespace fontengine {

// (a × b + 2^29) >> 30 on the exact product, saturating: a 16.16 value times
// a 2.30 value gives 16.16.
int32_t fixedMul30(int32_t a, int32_t b);

// numerator / denominator rounded to nearest, saturating to 32 bits; a zero
// denominator saturates by the numerator's sign.
int32_t divideRounded64(int64_t numerator, int64_t denominator);

// The square root of an unsigned 64-bit 32.32 value as 16.16, rounded.
int32_t squareRoot64(uint64_t value);

} // namespace fontengine
