#pragma once

// RGB pictures to YUV 4:2:0 planes padded to an even size, for encoding:
// BT.601 video range from the shared tables, chroma from the truncated
// average of each 2 x 2 block.

#include <cstdint>

namespace coreplayer {

// Rows of 24-bit (bytes B, G, R) or 32-bit (B, G, R and an ignored byte)
// pixels, stored from the last row when bottomUp is set.
struct RgbSource {
    int32_t bytesPerPixel = 4;
    int32_t width = 0;
    int32_t height = 0;
    int32_t bottomUp = 0;
    int32_t rowBytes = 0;
    const uint8_t* base = nullptr;
};

struct YuvPlaneTargets {
    uint8_t* y = nullptr;
    uint8_t* u = nullptr;
    uint8_t* v = nullptr;
    int32_t yStride = 0;
    int32_t uvStride = 0;
};

// paddedWidth and paddedHeight are even and at least the source's size;
// the padding repeats the last written samples.
void convertRgbToYuv420(const RgbSource& source, int32_t paddedWidth, int32_t paddedHeight,
                        const YuvPlaneTargets& planes);

} // namespace coreplayer
