#pragma once

// Stretches 16-bit mono samples in place by linear interpolation.

#include <cstdint>

namespace coreplayer {

// samples holds n samples and room for m >= n; afterwards it holds m.
void resample16(int16_t* samples, int32_t n, int32_t m);

} // namespace coreplayer
