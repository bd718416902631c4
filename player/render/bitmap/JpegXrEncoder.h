#pragma once

// A rectangle of premultiplied 32-bit pixels written as a JPEG XR file through
// jxrlib. Rows that may be translucent keep an alpha channel and have their
// colour unpremultiplied first, as the PNG and JPEG writers do; rows without
// alpha go to the library as they are stored.

#include <cstdint>
#include <vector>

#include "player/render/bitmap/PngEncoder.h"

namespace coreplayer {

// The library's internal colour formats, by their codes.
enum class JpegXrChroma : uint8_t { Yuv420 = 1, Yuv422 = 2, Yuv444 = 3 };

struct JpegXrSettings {
    // 0..100; 0 keeps the library's own quantization, which is lossless.
    uint32_t quantization = 20;
    JpegXrChroma chroma = JpegXrChroma::Yuv444;
    // Low bits of the transform's fine detail left out; ignored for rows with
    // alpha, whose edges it would fray.
    uint8_t trimFlexBits = 0;
};

class JpegXrEncoder {
public:
    // Answers the whole file, or nothing when the library fails.
    static std::vector<uint8_t> encode(const PixelRows& rows, const JpegXrSettings& settings);

    // The quantization parameter of every channel for a setting of 1..100:
    // finer steps for good qualities, where each one shows.
    static uint8_t quantizationParameter(uint32_t quantization);
};

} // namespace coreplayer
