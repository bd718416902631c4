#pragma once

// A decoded picture the software path converts itself: bands of rows into a
// 32-bit bitmap, and the spans and pixels the rasterizer reads of a video
// bitmap, through the picture's own colour table.

#include <cstdint>

#include "player/media/video/DecodedPicture.h"
#include "player/media/video/yuv/YuvKernels.h"

namespace coreplayer {

class SoftwareVideoFrame : public DecodedPicture {
public:
    // rows rows of width pixels of planes (the picture's, advanced to a band)
    // into destination; nothing before the first picture.
    virtual void convertBand(const YuvPlanes& planes, int32_t width, int32_t rows,
                             const PixelDestination& destination) const = 0;
    // x and y in 16.16 fixed point; outside the picture opaque black.
    virtual void convertRow(int32_t x, int32_t y, int32_t count, uint32_t* destination) const = 0;
    virtual void convertRow16(int32_t x, int32_t y, int32_t count, uint16_t* destination, int32_t mode) const = 0;
    // x and y in whole pixels; outside the picture opaque black, or 0.
    virtual uint32_t convertPixel(int32_t x, int32_t y) const = 0;
    virtual uint16_t convertPixel16(int32_t x, int32_t y, int32_t mode) const = 0;

protected:
    ~SoftwareVideoFrame() = default;
};

} // namespace coreplayer
