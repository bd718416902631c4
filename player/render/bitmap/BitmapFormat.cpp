#include "player/render/bitmap/BitmapFormat.h"

namespace coreplayer {

int32_t bitsPerPixel(uint32_t format)
{
    static constexpr int32_t kBits[] = {1, 2, 4, 8, 16, 32, 32};
    return format < sizeof kBits / sizeof kBits[0] ? kBits[format] : 0;
}

int64_t rowBytesFor(uint32_t format, int64_t width)
{
    // Rounded down to whole words: the rounding of the numerators already
    // leaves room for the last pixel.
    constexpr int64_t kWordMask = ~int64_t(3);
    switch (format) {
    case bmIndexed1: return ((width + 31) >> 3) & kWordMask;
    case bmIndexed2: return ((width + 15) >> 2) & kWordMask;
    case bmIndexed4: return ((width + 7) >> 1) & kWordMask;
    case bmIndexed8: return (width + 3) & kWordMask;
    case bmRgb555: return (2 * width + 3) & kWordMask;
    case bmArgb32:
    case bmPlatform32: return 4 * width;
    default: return 0;
    }
}

} // namespace coreplayer
