/*
 * Converts the current YUV picture to RGB by band, row or pixel through one colour table that
 * lives as long as the frame. showPicture sets the planes, the size and the picture flag together,
 * and the conversions read them. Since the planes are borrowed, the decoder must keep them valid
 * until another picture replaces them or the conversions end.
 */
#include "player/media/video/SoftwareVideoFrame.h"

#include <algorithm>

#include "player/media/video/yuv/YuvColorTable.h"

namespace coreplayer {

SoftwareVideoFrame::SoftwareVideoFrame(int32_t width, int32_t height)
    : m_table(YuvColorTable::create(kColorMatrixBt601, false)), m_width(width), m_height(height) {}

SoftwareVideoFrame::~SoftwareVideoFrame() {
    YuvColorTable::destroy(m_table);
}

void SoftwareVideoFrame::showPicture(const YuvPlanes& planes, int32_t width, int32_t height) {
    m_planes = planes;
    m_width = width;
    m_height = height;
    m_hasPicture = true;
}

// When the source has no picture the old planes and size remain, but the cleared flag keeps the
// conversions from reading them.
void SoftwareVideoFrame::showPicture(const DecodedPicture& picture) {
    YuvPlanes planes;
    if (picture.getPlanes(planes))
        showPicture(planes, picture.pictureWidth(), picture.pictureHeight());
    else
        m_hasPicture = false;
}

bool SoftwareVideoFrame::getPlanes(YuvPlanes& planes) const {
    if (!m_hasPicture)
        return false;
    planes = m_planes;
    return true;
}

void SoftwareVideoFrame::convertBand(const YuvPlanes& planes, int32_t width, int32_t rows,
                                const PixelDestination& destination) const {
    if (!m_hasPicture || !m_table)
        return;
    // U lying one byte after V marks chroma stored as V, U pairs. This is tested first, so alpha
    // is not considered for that layout.
    if (planes.u == planes.v + 1)
        convertInterleavedChroma(*m_table, width, rows, planes, destination);
    else if (planes.a)
        convertPlanarWithAlpha(*m_table, width, rows, planes, destination);
    else
        convertPlanar(*m_table, width, rows, planes, destination);
}

// Requires a 32-bit ARGB destination at least as large as the picture; there is no clipping or
// scaling.
void SoftwareVideoFrame::convertPicture(const PixelDestination& destination) const {
    if (destination.format == kDestinationArgb32 && destination.width >= m_width && destination.height >= m_height)
        convertBand(m_planes, m_width, m_height, destination);
}

// The whole span must fit: in a picture 320 wide, column 300 takes 20 pixels but not 21. The sum
// is 64-bit so that a large count cannot wrap round.
bool SoftwareVideoFrame::rowInside(int32_t x, int32_t y, int32_t count) const {
    const int32_t column = x >> 16;
    const int32_t row = y >> 16;
    return m_hasPicture && column >= 0 && static_cast<int64_t>(column) + count <= m_width && row >= 0 &&
           row < m_height;
}

bool SoftwareVideoFrame::pixelInside(int32_t x, int32_t y) const {
    return m_hasPicture && x >= 0 && x < m_width && y >= 0 && y < m_height;
}

void SoftwareVideoFrame::convertRow(int32_t x, int32_t y, int32_t count, uint32_t* destination) const {
    // A span that leaves the picture is filled entirely, including the pixels that lie inside. The
    // clamp to 0 keeps a negative count from reversing the fill range.
    if (rowInside(x, y, count))
        coreplayer::convertRow(*m_table, m_planes, destination, count, x, y);
    else
        std::fill(destination, destination + std::max(count, 0), 0xFF000000u);
}

void SoftwareVideoFrame::convertRow16(int32_t x, int32_t y, int32_t count, uint16_t* destination, int32_t mode) const {
    if (rowInside(x, y, count))
        coreplayer::convertRow16(*m_table, m_planes, destination, count, x, y, mode);
    else
        std::fill(destination, destination + std::max(count, 0), uint16_t{0});
}

uint32_t SoftwareVideoFrame::convertPixel(int32_t x, int32_t y) const {
    // Takes whole pixels where convertRow takes 16.16, so pixel 2 is passed as 2 here and as
    // 0x20000 there.
    return pixelInside(x, y) ? coreplayer::convertPixel(*m_table, m_planes, x, y) : 0xFF000000u;
}

uint16_t SoftwareVideoFrame::convertPixel16(int32_t x, int32_t y, int32_t mode) const {
    return pixelInside(x, y) ? coreplayer::convertPixel16(*m_table, m_planes, x, y, mode) : uint16_t{0};
}

} // namespace coreplayer
