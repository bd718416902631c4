#include "player/media/video/SorensonFrame.h"

#include <algorithm>
#include <new>

#include "player/media/video/SorensonKit.h"
#include "player/media/video/yuv/YuvColorTable.h"

namespace coreplayer {

SorensonFrame* SorensonFrame::create(int32_t width, int32_t height) {
    auto* frame = new (std::nothrow) SorensonFrame(width, height);
    if (!frame)
        return nullptr;
    if (SorensonKit* kit = SorensonKit::current())
        frame->m_decoder = kit->createDecoder(width, height);
    frame->m_table = YuvColorTable::create(kColorMatrixBt601, false);
    return frame;
}

void SorensonFrame::destroy(SorensonFrame* frame) {
    delete frame;
}

SorensonFrame::~SorensonFrame() {
    YuvColorTable::destroy(m_table);
    delete m_decoder;
}

int32_t SorensonFrame::decode(const uint8_t* data, int32_t length, const PixelDestination* destination) {
    if (!m_decoder)
        return kSorensonNoDecoder;
    const int32_t result = m_decoder->decode(data, length);
    if (result != kSorensonOk)
        return result;
    YuvPlanes planes;
    if (m_decoder->picture(planes)) {
        m_planes = planes;
        m_hasPicture = true;
        if (destination)
            convert(destination, 0);
    }
    return result;
}

int32_t SorensonFrame::convert(const PixelDestination* destination, int32_t field) {
    if (!destination || !m_hasPicture || !m_table)
        return kSorensonOk;
    if (destination->format != kDestinationArgb32)
        return kSorensonBadDestination;
    YuvPlanes planes = m_planes;
    PixelDestination target = *destination;
    int32_t rows = m_height;
    if (field == 1 || field == 2) {
        const int32_t line = field - 1;
        rows = m_height / 2;
        planes.y += static_cast<int64_t>(line) * planes.yStride;
        planes.u += static_cast<int64_t>(line) * planes.uvStride;
        planes.v += static_cast<int64_t>(line) * planes.uvStride;
        planes.yStride *= 2;
        planes.uvStride *= 2;
        target.base += static_cast<int64_t>(line) * target.rowBytes;
        target.rowBytes *= 2;
        target.height /= 2;
    }
    if (target.width < m_width || target.height < rows)
        return kSorensonOk;
    convertBand(planes, m_width, rows, target);
    return kSorensonOk;
}

void SorensonFrame::convertBand(const YuvPlanes& planes, int32_t width, int32_t rows,
                                const PixelDestination& destination) const {
    if (!m_hasPicture || !m_table)
        return;
    if (planes.u == planes.v + 1)
        convertInterleavedChroma(*m_table, width, rows, planes, destination);
    else if (planes.a)
        convertPlanarWithAlpha(*m_table, width, rows, planes, destination);
    else
        convertPlanar(*m_table, width, rows, planes, destination);
}

bool SorensonFrame::rowInside(int32_t x, int32_t y, int32_t count) const {
    const int32_t column = x >> 16;
    const int32_t row = y >> 16;
    return m_hasPicture && column >= 0 && static_cast<int64_t>(column) + count <= m_width && row >= 0 &&
           row < m_height;
}

bool SorensonFrame::pixelInside(int32_t x, int32_t y) const {
    return m_hasPicture && x >= 0 && x < m_width && y >= 0 && y < m_height;
}

void SorensonFrame::convertRow(int32_t x, int32_t y, int32_t count, uint32_t* destination) const {
    if (rowInside(x, y, count))
        coreplayer::convertRow(*m_table, m_planes, destination, count, x, y);
    else
        std::fill(destination, destination + std::max(count, 0), 0xFF000000u);
}

void SorensonFrame::convertRow16(int32_t x, int32_t y, int32_t count, uint16_t* destination, int32_t mode) const {
    if (rowInside(x, y, count))
        coreplayer::convertRow16(*m_table, m_planes, destination, count, x, y, mode);
    else
        std::fill(destination, destination + std::max(count, 0), uint16_t{0});
}

uint32_t SorensonFrame::convertPixel(int32_t x, int32_t y) const {
    return pixelInside(x, y) ? coreplayer::convertPixel(*m_table, m_planes, x, y) : 0xFF000000u;
}

uint16_t SorensonFrame::convertPixel16(int32_t x, int32_t y, int32_t mode) const {
    return pixelInside(x, y) ? coreplayer::convertPixel16(*m_table, m_planes, x, y, mode) : uint16_t{0};
}

int32_t SorensonFrame::parseHeader(const uint8_t* data, int32_t length, H263PictureHeader& header) const {
    const int32_t result = parseH263PictureHeader(data, length, header);
    if (result != kSorensonOk)
        return result;
    return m_decoder ? kSorensonOk : kSorensonNoDecoder;
}

int32_t SorensonFrame::setOption(int32_t key, int32_t value) {
    if (key != kSorensonDeblockingOption)
        return kSorensonUnknownOption;
    if (!m_decoder)
        return kSorensonNoDecoder;
    return m_decoder->setDeblocking(value) ? kSorensonOk : kSorensonUnknownOption;
}

bool SorensonFrame::getPlanes(YuvPlanes& planes) const {
    if (!m_hasPicture)
        return false;
    planes = m_planes;
    return true;
}

int32_t releaseSorensonSharedBuffers() {
    SorensonKit* kit = SorensonKit::current();
    return kit ? kit->releaseSharedBuffers() : 0;
}

} // namespace coreplayer
