#pragma once

// Number helpers of the player: IEEE special values, remainder and rounding,
// powers of two, the integer hash behind the fast random source and
// 64-bit counts clamped to 32 bits.

#include <cstdint>

namespace coreplayer {

// The quiet NaN whose bits are 0x7fffffffffffffff.
double makeNaN();
double makeInfinity();
// +1, -1 for the infinities, 0 for anything else.
int32_t infinitySign(double x);
bool isNaN(double x);
bool doublesEqual(double a, double b);
// NaN for a zero divisor.
double safeFmod(double a, double b);
double truncateToInteger(double x);
double roundHalfUp(double x);
// The smallest power of two at least n, and at least 2.
uint32_t nextPowerOfTwo(uint32_t n);
int32_t integerNoise(int32_t x);
// A 64-bit count within 0..0x7FFFFFFF (clampToInt32) or 0..0xFFFFFFFF
// (clampToUint32); clamped, when given, tells whether it had to be.
int32_t clampToInt32(int64_t value, bool* clamped = nullptr);
uint32_t clampToUint32(int64_t value, bool* clamped = nullptr);

} // namespace coreplayer
