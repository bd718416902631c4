/*
 * Keeps the size, layout, code, value and dirty flag of a video texture's frame, each setter
 * storing its values under one recursive lock so that threads do not interleave their writes.
 */
#include "player/gpu/device3d/DeviceVideoTexture.h"

#include "player/gpu/device3d/DeviceTextureFormats.h"

namespace coreplayer {

DeviceVideoTexture::DeviceVideoTexture(Context3DDevice* device)
    : DeviceTextureBase(device, device3d::kKindVideoTexture, -1, device3d::kBgra, false, 0)
{
}

bool DeviceVideoTexture::setFrameSize(int32_t width, int32_t height)
{
    std::lock_guard lock(m_frameLock);
    m_frameWidth = width;
    m_frameHeight = height;
    return true;
}

bool DeviceVideoTexture::drawFrame(bool&)
{
    return false;
}

void DeviceVideoTexture::markFrameDirty()
{
    std::lock_guard lock(m_frameLock);
    m_frameDirty = true;
}

void DeviceVideoTexture::clearFrameDirty()
{
    std::lock_guard lock(m_frameLock);
    m_frameDirty = false;
}

void DeviceVideoTexture::setFrameLayout(const VideoFrameLayout* layout, int32_t code, float value)
{
    std::lock_guard lock(m_frameLock);
    // A null layout stores a zeroed one, so nothing of an earlier frame's layout stays behind.
    m_layout = layout ? *layout : VideoFrameLayout{};
    m_frameCode = code;
    m_frameValue = value;
}

} // namespace coreplayer
