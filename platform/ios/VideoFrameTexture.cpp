// The decoder-fed video texture of the GL display context.

#include "platform/ios/VideoFrameTexture.h"

#include <algorithm>

#include "platform/ios/BlitProgramSet.h"
#include "platform/ios/VideoTextureHost.h"

namespace vyr {

// One bit of the flags counts here: 0x8000 makes the luminance plane carry alpha, and the others
// are ignored.
VideoFrameTexture::VideoFrameTexture(VideoTextureHost& host, coreplayer::GLResourceList* resources,
                                     uint32_t creationFlags)
    : coreplayer::GLResourceNode(resources), m_host(host), m_planes((creationFlags & kLumaAlpha) != 0)
{
}

bool VideoFrameTexture::writeYUVRows(const coreplayer::YuvPlanes& source, int32_t firstRow, int32_t rowCount)
{
    m_planes.writeYuvRows(source, firstRow, rowCount);
    return true;
}

// Rows of a picture wider than the planes are not written: the planes hold
// no more.
void VideoFrameTexture::uploadPlanes(const coreplayer::YuvPlanes& planes, int32_t bitmapHeight, int32_t width,
                                     int32_t height)
{
    if (width > frameWidth())
        return;
    // With a bitmapHeight of 1088 and a height of 1080, 1080 rows are written.
    writeYUVRows(planes, 0, std::min(bitmapHeight, height));
}

bool VideoFrameTexture::writeRGBRows(const uint8_t* source, int32_t sourceStride, bool rgb24)
{
    m_planes.writeRgbRows(source, sourceStride, rgb24);
    return true;
}

bool VideoFrameTexture::bind(int32_t unit, int32_t filterMode)
{
    // New rows reach the textures here, before the draw. On failure nothing is bound and
    // m_boundUnit keeps its old value.
    if (!prepareFrameTexture())
        return false;
    m_planes.bind(m_host.gl(), unit);
    // Kept for unbind, which is given no unit.
    m_boundUnit = unit;
    m_planes.setFilter(filterMode == kSmoothFilter ? GL_LINEAR : GL_NEAREST);
    return true;
}

void VideoFrameTexture::unbind()
{
    m_planes.unbind(m_host.gl(), m_boundUnit);
}

void VideoFrameTexture::releaseTextures()
{
    // Deletes through GL, so the context must be current; release passes null instead, for a
    // context that is gone.
    m_planes.releaseTextures(&m_host.gl());
}

uint32_t VideoFrameTexture::textureFlags() const
{
    // 0x40 | 0x14 = 0x54 with alpha, 0x40 | 0x8 = 0x48 without.
    return kFlagsBase | (m_planes.lumaAlpha() ? kTwoPlanesWithAlpha : kTwoPlanes);
}

int32_t VideoFrameTexture::programType()
{
    switch (m_planes.format()) {
    case VideoTexturePlanes::kRgba:
        return BlitProgramSet::kCopySwapRedBlue;
    case VideoTexturePlanes::kYuv:
        return BlitProgramSet::kYuvTwoPlanes;
    }
    // Reached for a format that allocate makes no planes for.
    return BlitProgramSet::kCopyVideo;
}

// One over the texture's size, not the frame's: a texture 1280 wide gives 0.00078125.
void VideoFrameTexture::inverseSize(float* width, float* height)
{
    *width = m_planes.inverseWidth();
    *height = m_planes.inverseHeight();
}

} // namespace vyr
