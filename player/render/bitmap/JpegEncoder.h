#pragma once

// A rectangle of premultiplied 32-bit pixels written as a baseline JPEG file
// through libjpeg. JPEG has no alpha: colours are unpremultiplied first, as
// the PNG writer does, so that translucent pixels keep their hue and
// brightness instead of darkening towards black.

#include <cstdint>
#include <vector>

#include "player/render/bitmap/PngEncoder.h"

namespace coreplayer {

class JpegEncoder {
public:
    static constexpr int32_t kMaxSide = 65500;

    // Answers the whole file, or nothing when the library refuses the image
    // (a side above kMaxSide among others). `quality` is 0..100.
    static std::vector<uint8_t> encode(const PixelRows& rows, int quality);
};

} // namespace coreplayer
