#pragma once

// A decoded picture the software path converts itself, through its own
// BT.601 video-range table: bands of rows into a 32-bit bitmap, and the
// spans and pixels the rasterizer reads of a video bitmap. It points at the
// decoder's planes, which stay the decoder's.

#include <cstdint>

#include "player/media/video/DecodedPicture.h"
#include "player/media/video/yuv/YuvKernels.h"

namespace coreplayer {

struct YuvColorTable;

class SoftwareVideoFrame : public DecodedPicture {
public:
    SoftwareVideoFrame(int32_t width, int32_t height);
    ~SoftwareVideoFrame();
    SoftwareVideoFrame(const SoftwareVideoFrame&) = delete;
    SoftwareVideoFrame& operator=(const SoftwareVideoFrame&) = delete;

    // The decoder's planes of a width x height picture become the frame's.
    void showPicture(const YuvPlanes& planes, int32_t width, int32_t height);
    void showPicture(const DecodedPicture& picture);
    bool hasPicture() const { return m_hasPicture; }

    // rows rows of width pixels of planes (the picture's, advanced to a band)
    // into destination; nothing before the first picture.
    void convertBand(const YuvPlanes& planes, int32_t width, int32_t rows, const PixelDestination& destination) const;
    // The whole picture; nothing when the destination is smaller.
    void convertPicture(const PixelDestination& destination) const;
    // x and y in 16.16 fixed point; outside the picture opaque black.
    void convertRow(int32_t x, int32_t y, int32_t count, uint32_t* destination) const;
    void convertRow16(int32_t x, int32_t y, int32_t count, uint16_t* destination, int32_t mode) const;
    // x and y in whole pixels; outside the picture opaque black, or 0.
    uint32_t convertPixel(int32_t x, int32_t y) const;
    uint16_t convertPixel16(int32_t x, int32_t y, int32_t mode) const;

    bool getPlanes(YuvPlanes& planes) const override;
    int32_t pictureWidth() const override { return m_width; }
    int32_t pictureHeight() const override { return m_height; }

protected:
    const YuvColorTable* table() const { return m_table; }
    const YuvPlanes& planes() const { return m_planes; }

private:
    bool rowInside(int32_t x, int32_t y, int32_t count) const;
    bool pixelInside(int32_t x, int32_t y) const;

    YuvColorTable* m_table = nullptr;
    int32_t m_width;
    int32_t m_height;
    YuvPlanes m_planes;
    bool m_hasPicture = false;
};

} // namespace coreplayer
