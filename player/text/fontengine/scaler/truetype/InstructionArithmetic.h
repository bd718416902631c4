#pragma once

#include <cstdint>

namespace fontengine {

// The integer helpers of the TrueType interpreter: 26.6 distances, 2.14
// unit-vector components, 16.16 factors.

// a·b/c on the 64-bit product, rounded half away from zero; a quotient that
// does not fit saturates by the sign of a, b and c.
int32_t multiplyDivide(int32_t a, int32_t b, int32_t c);
// A value times a 2.14 factor.
int32_t mulBy2Dot14(int32_t value, int32_t factor);
// 2.14 × 2.14, kept to 16 bits.
int16_t mul2Dot14(int32_t a, int32_t b);
// (a << 14) / b kept to 16 bits; b = 0 gives 0.
int16_t div2Dot14(int32_t a, int32_t b);
int32_t mul26Dot6(int32_t a, int32_t b);
// (|a| << 6) / |b| truncated with the sign applied, saturating when the
// quotient cannot fit.
int32_t div26Dot6(int32_t a, int32_t b);

} // namespace fontengine
