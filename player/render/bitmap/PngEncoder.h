#pragma once

// A rectangle of premultiplied 32-bit pixels written as a PNG file. Colours
// leave premultiplied so that readers of the file see straight colour; an
// opaque rectangle is written without its alpha channel to keep files small.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace coreplayer {

// Rows of 0xAARRGGBB pixels (alpha premultiplied); `stride` counts pixels.
// A bitmap without alpha has every alpha byte undefined and is read as opaque.
struct PixelRows {
    const uint32_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0;
    bool hasAlpha = true;
};

class PngEncoder {
public:
    // Answers the whole file, or nothing when compression fails. Fast mode
    // deflates at level 1 without row filters and always keeps alpha.
    static std::vector<uint8_t> encode(const PixelRows& rows, bool fastCompression);
};

} // namespace coreplayer
