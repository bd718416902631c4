#pragma once

// One Sorenson H.263 decoder of the installed kit with its current picture
// and the BT.601 video-range table that converts it.

#include <cstdint>

#include "player/media/video/H263PictureHeader.h"
#include "player/media/video/SoftwareVideoFrame.h"
#include "player/media/video/yuv/YuvKernels.h"

namespace coreplayer {

class SorensonKitDecoder;
struct YuvColorTable;

class SorensonFrame final : public SoftwareVideoFrame {
public:
    // Null when the frame cannot be allocated; its kit decoder may be missing.
    static SorensonFrame* create(int32_t width, int32_t height);
    static void destroy(SorensonFrame* frame);

    // The kit's result (0 decoded, 30 another picture size, other values
    // errors); on success a destination also gets the whole picture.
    int32_t decode(const uint8_t* data, int32_t length, const PixelDestination* destination);
    // field 0 the whole picture, 1 or 2 its even or odd lines; 50 for a
    // destination of another format.
    int32_t convert(const PixelDestination* destination, int32_t field);
    void convertBand(const YuvPlanes& planes, int32_t width, int32_t rows,
                     const PixelDestination& destination) const override;
    void convertRow(int32_t x, int32_t y, int32_t count, uint32_t* destination) const override;
    void convertRow16(int32_t x, int32_t y, int32_t count, uint16_t* destination, int32_t mode) const override;
    uint32_t convertPixel(int32_t x, int32_t y) const override;
    uint16_t convertPixel16(int32_t x, int32_t y, int32_t mode) const override;
    // 49 without a kit decoder.
    int32_t parseHeader(const uint8_t* data, int32_t length, H263PictureHeader& header) const;
    // The deblocking option only: 16 for another key, 49 without a decoder.
    int32_t setOption(int32_t key, int32_t value);

    bool getPlanes(YuvPlanes& planes) const override;
    int32_t pictureWidth() const override { return m_width; }
    int32_t pictureHeight() const override { return m_height; }
    bool hasDecoder() const { return m_decoder != nullptr; }

private:
    SorensonFrame(int32_t width, int32_t height) : m_width(width), m_height(height) {}
    ~SorensonFrame();
    bool rowInside(int32_t x, int32_t y, int32_t count) const;
    bool pixelInside(int32_t x, int32_t y) const;

    SorensonKitDecoder* m_decoder = nullptr;
    YuvColorTable* m_table = nullptr;
    int32_t m_width;
    int32_t m_height;
    YuvPlanes m_planes;
    bool m_hasPicture = false;
};

// Gives up one hold of the installed kit's shared decoding buffers; answers
// the holds left (0 without a kit).
int32_t releaseSorensonSharedBuffers();

} // namespace coreplayer
