/*
 * Paints a test pattern in which each pixel depends only on its position, the width and the frame
 * number.
 */
#include "host/avcapture/CaptureFrameSource.h"

#include <cstring>

namespace host {

uint32_t PatternFrameSource::pixelAt(int32_t x, int32_t y, int32_t width, uint64_t frame)
{
    if (x == 0 && y == 0)
        return uint32_t(frame & 0xFFFFFF) | 0xFF000000u;
    // Wraps at the picture's width: x 630 in frame 20 of a 640-wide picture becomes 10. The
    // fallback to 1 avoids a modulo by zero.
    const int32_t shifted = int32_t((uint64_t(x) + frame) % uint64_t(width > 0 ? width : 1));
    const bool block = ((shifted / kBlockSide) + (y / kBlockSide)) % 2 == 0;
    const uint32_t blue = uint32_t(x) & 0xFF;
    const uint32_t green = uint32_t(y) & 0xFF;
    const uint32_t red = block ? 0xE0 : 0x20;
    return blue | green << 8 | red << 16 | 0xFF000000u;
}

void PatternFrameSource::render(uint8_t* bgra, int32_t width, int32_t height, size_t bytesPerRow, uint64_t frame,
                                double)
{
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = bgra + size_t(y) * bytesPerRow;
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t pixel = pixelAt(x, y, width, frame);
            // On a little-endian host the word's bytes land as B, G, R, A.
            std::memcpy(row + size_t(x) * 4, &pixel, 4);
        }
    }
}

} // namespace host
