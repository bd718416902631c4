// A GL video plane's frame slot, written by a decoder thread.

#include "platform/ios/VideoPlaneTexture.h"

#include <mutex>

#include "platform/ios/BlitProgramSet.h"
#include "platform/ios/VideoTextureHost.h"

namespace vyr {

bool VideoPlaneTexture::prepare(int32_t width, int32_t height)
{
    const std::lock_guard<TVgc::TMutex> held(m_mutex);
    m_planes.setFrameSize(width, height);
    return m_planes.allocate(m_host);
}

bool VideoPlaneTexture::writeYUVRows(const coreplayer::YuvPlanes& source, int32_t firstRow, int32_t rowCount)
{
    const std::lock_guard<TVgc::TMutex> held(m_mutex);
    m_planes.writeYuvRows(source, firstRow, rowCount);
    return true;
}

bool VideoPlaneTexture::writeRGBRows(const uint8_t* source, int32_t sourceStride, bool rgb24)
{
    const std::lock_guard<TVgc::TMutex> held(m_mutex);
    m_planes.writeRgbRows(source, sourceStride, rgb24);
    return true;
}

bool VideoPlaneTexture::switchToRgba()
{
    const std::lock_guard<TVgc::TMutex> held(m_mutex);
    return m_planes.switchToRgba(m_host);
}

bool VideoPlaneTexture::upload()
{
    const std::lock_guard<TVgc::TMutex> held(m_mutex);
    return m_planes.upload(m_host);
}

void VideoPlaneTexture::releaseTextures(bool contextLost)
{
    const std::lock_guard<TVgc::TMutex> held(m_mutex);
    m_planes.releaseTextures(contextLost ? nullptr : &m_host.gl());
}

int32_t VideoPlaneTexture::programType()
{
    return m_planes.format() == VideoTexturePlanes::kRgba ? BlitProgramSet::kCopySwapRedBlue
                                                           : BlitProgramSet::kYuvTwoPlanes;
}

void VideoPlaneTexture::inverseSize(float* width, float* height)
{
    *width = m_planes.inverseWidth();
    *height = m_planes.inverseHeight();
}

void VideoPlaneTexture::bind(int32_t unit)
{
    const std::lock_guard<TVgc::TMutex> held(m_mutex);
    if (!m_planes.upload(m_host))
        return;
    m_planes.bind(m_host.gl(), unit);
    m_boundUnit = unit;
}

void VideoPlaneTexture::unbind()
{
    const std::lock_guard<TVgc::TMutex> held(m_mutex);
    m_planes.unbind(m_host.gl(), m_boundUnit);
}

} // namespace vyr
