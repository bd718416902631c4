#pragma once

// Number helpers of the player: IEEE special values, remainder and rounding,
// powers of two and the integer hash behind the fast random source.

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

} // namespace coreplayer
