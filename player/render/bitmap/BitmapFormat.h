#pragma once

// The pixel formats of bitmap storage and their row sizes.

#include <cstdint>

namespace coreplayer {

enum BitmapFormat : uint32_t {
    bmIndexed1 = 0,
    bmIndexed2 = 1,
    bmIndexed4 = 2,
    bmIndexed8 = 3,
    bmRgb555 = 4,
    bmArgb32 = 5,
    // Pixels come from an attached source; the core owns no memory.
    bmPlatform32 = 6,
};

// 0 for a value that is no format.
int32_t bitsPerPixel(uint32_t format);

// Row bytes before any extra alignment, in 64 bits so that no width can wrap
// the answer; 0 for a value that is no format.
int64_t rowBytesFor(uint32_t format, int64_t width);

} // namespace coreplayer
