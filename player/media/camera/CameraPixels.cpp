#include "player/media/camera/CameraPixels.h"

#include <cstring>

namespace coreplayer {

void copyPixelsReversed(uint8_t* destination, const uint8_t* source, size_t length)
{
    const size_t pixels = length / 4;
    for (size_t i = 0; i < pixels; ++i)
        std::memcpy(destination + i * 4, source + (pixels - 1 - i) * 4, 4);
}

} // namespace coreplayer
