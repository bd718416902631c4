// A GL video plane's frame slot, written by a decoder thread.

#include "platform/ios/VideoPlaneTexture.h"

#include <algorithm>

#include <mutex>
#include <utility>
#include <vector>

#include "platform/ios/BlitProgramSet.h"
#include "platform/ios/VideoTextureHost.h"

namespace vyr {

// Does no GL work, so a decoder's thread may call it: allocate makes CPU planes and merely sets
// old texture names aside. Without a host the size is still taken, but the result is false.
bool VideoPlaneTexture::prepare(int32_t width, int32_t height)
{
    const std::lock_guard<TVgc::TMutex> held(m_mutex);
    m_planes.setFrameSize(width, height);
    return m_host && m_planes.allocate(*m_host);
}

bool VideoPlaneTexture::writeYUVRows(const coreplayer::YuvPlanes& source, int32_t firstRow, int32_t rowCount)
{
    // The lock covers one call. An upload may come between two calls for the same frame; it sends
    // the rows written so far, and the next upload sends the rest.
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
    return m_host && m_planes.switchToRgba(*m_host);
}

bool VideoPlaneTexture::upload()
{
    const std::lock_guard<TVgc::TMutex> held(m_mutex);
    return m_host && m_planes.upload(*m_host);
}

void VideoPlaneTexture::releaseTextures(bool contextLost)
{
    const std::lock_guard<TVgc::TMutex> held(m_mutex);
    // Null makes the planes forget the names without deleting them. Otherwise this is GL work and
    // belongs on the context's thread.
    m_planes.releaseTextures(contextLost || !m_host ? nullptr : &m_host->gl());
}

void VideoPlaneTexture::retireTextures()
{
    const std::lock_guard<TVgc::TMutex> held(m_mutex);
    // The names leave the slot first, so it cannot delete them a second time. The host is called
    // with the slot's lock held and must not call back into the slot; without a host the names are
    // dropped.
    std::vector<GLuint> names = m_planes.takeTextures();
    if (m_host)
        m_host->retireTextures(std::move(names));
}

void VideoPlaneTexture::hostGone()
{
    // Taking the lock waits for an upload or bind in progress; later ones find no host and stop
    // before any GL call.
    const std::lock_guard<TVgc::TMutex> held(m_mutex);
    m_host = nullptr;
    m_planes.releaseTextures(nullptr);
}

// The mutex is held for this check, not until commit; each write takes it again.
bool VideoPlaneTexture::lock(const coreplayer::SoftwareVideoFrame*)
{
    const std::lock_guard<TVgc::TMutex> held(m_mutex);
    return m_host && m_planes.planeCount() > 0;
}

// Rows of a picture wider than the planes are not written: the planes hold
// no more.
void VideoPlaneTexture::uploadPlanes(const coreplayer::YuvPlanes& planes, int32_t bitmapHeight, int32_t width,
                                     int32_t height)
{
    if (width > m_planes.frameWidth())
        return;
    writeYUVRows(planes, 0, std::min(bitmapHeight, height));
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
    // With no new rows upload returns at once, so repeated binds transfer nothing. On failure
    // nothing is bound.
    if (!m_host || !m_planes.upload(*m_host))
        return;
    m_planes.bind(m_host->gl(), unit);
    m_boundUnit = unit;
}

void VideoPlaneTexture::unbind()
{
    const std::lock_guard<TVgc::TMutex> held(m_mutex);
    if (m_host)
        m_planes.unbind(m_host->gl(), m_boundUnit);
}

} // namespace vyr
