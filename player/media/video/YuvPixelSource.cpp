/*
 * Holds a bitmap's YUV planes, either as pointers into a decoded picture or as a copy in one
 * allocated block. Both fill methods first take the size and source planes through setSize, and
 * end in clear when the picture has none to give. While m_buffer is set, m_planes describes that
 * block, which is what lets bufferFits compare strides with it. The colour table has its own life:
 * setColorMatrix drops it and colorTable builds it again when next asked.
 */
#include "player/media/video/YuvPixelSource.h"

#include <cstdlib>
#include <cstring>

#include "player/media/video/DecodedPicture.h"
#include "player/media/video/yuv/YuvColorTable.h"

namespace coreplayer {

namespace {

// Rounds up, so that an odd last luma row has its chroma: height 5 has 3 chroma rows.
int64_t chromaRows(int32_t height) {
    return (static_cast<int64_t>(height) + 1) / 2;
}

} // namespace

YuvPixelSource::~YuvPixelSource() {
    YuvColorTable::destroy(m_table);
    dropBuffer();
}

int64_t YuvPixelSource::copyBufferSize(int32_t yStride, int32_t uvStride, int32_t alphaStride, int32_t height) {
    // The 4 - 1 = 3 extra bytes are room to align the start to 4. For strides 16 and 8, no alpha
    // and height 5 the size is 3 + 80 + 2 x 8 x 3 = 131.
    return 4 + static_cast<int64_t>(height) * (static_cast<int64_t>(yStride) + alphaStride) +
           2 * static_cast<int64_t>(uvStride) * chromaRows(height) - 1;
}

bool YuvPixelSource::setSize(const DecodedPicture& picture, int32_t width, int32_t height, YuvPlanes& source) {
    m_width = width ? width : picture.pictureWidth();
    m_height = height ? height : picture.pictureHeight();
    return picture.getPlanes(source);
}

void YuvPixelSource::fillReference(const DecodedPicture& picture, int32_t width, int32_t height) {
    // A reference owns no memory, so the earlier copy goes first. The picture's planes must then
    // outlive their use here.
    dropBuffer();
    YuvPlanes source;
    if (!setSize(picture, width, height, source)) {
        clear();
        return;
    }
    m_planes = source;
    m_format = source.a ? kYuv420WithAlpha : kYuv420;
}

bool YuvPixelSource::bufferFits(const YuvPlanes& source, int32_t height) const {
    // Strides and the picture's height decide, not the bitmap's width and height, since whole
    // planes are copied.
    return m_buffer && m_planes.yStride == source.yStride && m_planes.uvStride == source.uvStride &&
           m_planes.aStride == source.aStride && m_bufferHeight == height;
}

bool YuvPixelSource::allocateBuffer(const YuvPlanes& source, int32_t height) {
    dropBuffer();
    if (source.yStride < 0 || source.uvStride < 0 || source.aStride < 0)
        return false;
    const int64_t size = copyBufferSize(source.yStride, source.uvStride, source.aStride, height);
    m_buffer = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(size)));
    if (!m_buffer)
        return false;
    m_bufferSize = size;
    m_bufferHeight = height;
    const auto base = reinterpret_cast<uintptr_t>(m_buffer);
    // Moves up to the next aligned address: a remainder of 3 adds 1 byte, and the outer modulo
    // turns a remainder of 0 into no shift instead of a full step. The planes follow in the order
    // Y, U, V, alpha, while m_buffer keeps the address that free needs.
    uint8_t* y = m_buffer + ((m_alignment - base % m_alignment) % m_alignment);
    uint8_t* u = y + static_cast<int64_t>(source.yStride) * height;
    uint8_t* v = u + static_cast<int64_t>(source.uvStride) * chromaRows(height);
    uint8_t* a = v + static_cast<int64_t>(source.uvStride) * chromaRows(height);
    const bool hasAlpha = source.aStride != 0 && height != 0;
    m_planes = {y, u, v, hasAlpha ? a : nullptr, source.yStride, source.uvStride, source.aStride};
    return true;
}

// Each plane is copied in one piece with its row padding, which works only because the copy has
// the source's strides. The const_cast is allowed as the targets lie in the block this object
// allocated.
void YuvPixelSource::copyPlanes(const YuvPlanes& source, int32_t height) {
    auto copy = [](const uint8_t* from, const uint8_t* to, int64_t bytes) {
        std::memcpy(const_cast<uint8_t*>(to), from, static_cast<size_t>(bytes));
    };
    copy(source.y, m_planes.y, static_cast<int64_t>(source.yStride) * height);
    copy(source.u, m_planes.u, static_cast<int64_t>(source.uvStride) * chromaRows(height));
    copy(source.v, m_planes.v, static_cast<int64_t>(source.uvStride) * chromaRows(height));
    if (source.aStride && source.a && m_planes.a)
        copy(source.a, m_planes.a, static_cast<int64_t>(source.aStride) * height);
}

void YuvPixelSource::fillCopy(const DecodedPicture& picture, int32_t width, int32_t height) {
    YuvPlanes source;
    if (!setSize(picture, width, height, source)) {
        clear();
        return;
    }
    if (m_width == 0 || m_height == 0)
        return;
    // Planes are copied at the picture's own height, even when the caller gave the bitmap another
    // one.
    const int32_t pictureHeight = picture.pictureHeight();
    if (!bufferFits(source, pictureHeight) && !allocateBuffer(source, pictureHeight)) {
        clear();
        return;
    }
    copyPlanes(source, pictureHeight);
    m_format = source.a ? kYuv420WithAlpha : kYuv420;
}

void YuvPixelSource::setColorMatrix(int32_t matrix, bool fullRange) {
    if (matrix == m_colorMatrix && m_fullRange == (fullRange ? 1 : 0))
        return;
    m_colorMatrix = matrix;
    m_fullRange = fullRange ? 1 : 0;
    // Pointers got earlier from colorTable are no longer valid after this.
    YuvColorTable::destroy(m_table);
    m_table = nullptr;
}

const YuvColorTable* YuvPixelSource::colorTable() {
    // A failed build leaves m_table null, so the next call tries again.
    if (!m_table)
        m_table = YuvColorTable::create(m_colorMatrix, m_fullRange != 0);
    return m_table;
}

// Leaves m_planes as it was, pointing into freed memory after a copy, so each caller must set or
// clear the planes next.
void YuvPixelSource::dropBuffer() {
    std::free(m_buffer);
    m_buffer = nullptr;
    m_bufferSize = 0;
    m_bufferHeight = 0;
}

void YuvPixelSource::clear() {
    dropBuffer();
    m_planes = YuvPlanes();
    m_width = 0;
    m_height = 0;
    m_format = kYuvNone;
}

} // namespace coreplayer
