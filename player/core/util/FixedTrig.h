#pragma once

// Fixed-point trigonometry in degrees: an angle with inBits fraction bits
// (at most 20) holds degrees times 2^inBits, results have outBits fraction
// bits. Sine and cosine interpolate a quarter-degree table; the arc tangent
// is a degree-10 polynomial.

#include <cstdint>

namespace coreplayer {

int32_t fixedSin(int32_t angle, int32_t inBits, int32_t outBits);
int32_t fixedCos(int32_t angle, int32_t inBits, int32_t outBits);
// The angle of (x, y); (0, 0) gives +90 degrees.
int32_t fixedAtan2(int32_t y, int32_t x, int32_t inBits, int32_t outBits);

} // namespace coreplayer
