#pragma once

// The pixels of a bitmap kept as YUV 4:2:0 planes and converted to RGB on
// demand, with a table built on first use for the picture's colour matrix
// and range. The planes are its own copy or the decoder's own (reference).

#include <cstdint>

#include "player/media/video/yuv/YuvKernels.h"

namespace coreplayer {

class DecodedPicture;
struct YuvColorTable;

enum YuvPixelFormat : int32_t {
    kYuvNone = 0,
    kYuv420 = 1,
    kYuv420WithAlpha = 2,
};

class YuvPixelSource {
public:
    YuvPixelSource() = default;
    ~YuvPixelSource();
    YuvPixelSource(const YuvPixelSource&) = delete;
    YuvPixelSource& operator=(const YuvPixelSource&) = delete;

    // Points at the picture's planes; width and height 0 take the picture's.
    void fillReference(const DecodedPicture& picture, int32_t width, int32_t height);
    // Copies the picture's planes into a buffer of its own, kept while the
    // strides and height stay; cleared when the buffer cannot be had.
    void fillCopy(const DecodedPicture& picture, int32_t width, int32_t height);
    // A change drops the table.
    void setColorMatrix(int32_t matrix, bool fullRange);
    // Null when memory is short.
    const YuvColorTable* colorTable();

    // The bitmap's use of the planes while it converts them.
    void addUse() { ++m_useCount; }
    void releaseUse() { --m_useCount; }
    int32_t useCount() const { return m_useCount; }

    int32_t width() const { return m_width; }
    int32_t height() const { return m_height; }
    int32_t format() const { return m_format; }
    const YuvPlanes& planes() const { return m_planes; }
    bool ownsBuffer() const { return m_buffer != nullptr; }
    const uint8_t* buffer() const { return m_buffer; }
    int64_t bufferSize() const { return m_bufferSize; }
    int32_t colorMatrix() const { return m_colorMatrix; }
    bool fullRange() const { return m_fullRange != 0; }

    // The buffer of a copy: 4 + h x (s + a) + 2 x u x ceil(h / 2) - 1 bytes,
    // in 64 bits, so that no stride and height wrap around.
    static int64_t copyBufferSize(int32_t yStride, int32_t uvStride, int32_t alphaStride, int32_t height);

private:
    bool setSize(const DecodedPicture& picture, int32_t width, int32_t height, YuvPlanes& source);
    bool bufferFits(const YuvPlanes& source, int32_t height) const;
    bool allocateBuffer(const YuvPlanes& source, int32_t height);
    void copyPlanes(const YuvPlanes& source, int32_t height);
    void dropBuffer();
    void clear();

    int32_t m_useCount = 1;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_alignment = 4;
    YuvPlanes m_planes;
    YuvColorTable* m_table = nullptr;
    int32_t m_format = kYuvNone;
    uint8_t* m_buffer = nullptr;
    int64_t m_bufferSize = 0;
    int32_t m_bufferHeight = 0;
    int32_t m_colorMatrix = 0;
    uint8_t m_fullRange = 0;
};

} // namespace coreplayer
