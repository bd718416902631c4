#pragma once

// The colour matrix the GPU path applies to a YUV picture: YUV to the
// matrix's RGB, through CIE XYZ (for indexes 0 to 3) to the display's RGB.

#include <array>
#include <cstdint>

namespace coreplayer {

// Row-major 3 x 3.
std::array<float, 9> makeGpuColorMatrix(int32_t matrix, bool fullRange);

} // namespace coreplayer
