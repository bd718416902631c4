/*
 * Tracks a 2D texture's uploaded mip levels in a mask where a set bit is a missing level. setSize
 * sets the bits the size needs, and markLevelUploaded clears the bit of the current level, so
 * setCurrentLevel has to come first.
 */
#include "player/gpu/device3d/DeviceTexture.h"

#include "player/gpu/device3d/Context3DDevice.h"
#include "player/gpu/device3d/DeviceTextureFormats.h"

namespace coreplayer {

DeviceTexture::DeviceTexture(Context3DDevice* device, int32_t format, bool optimizeForRenderToTexture,
                             int32_t streamingLevels)
    : DeviceTextureBase(device, device3d::kKindTexture, 0, format, optimizeForRenderToTexture, streamingLevels)
{
}

bool DeviceTexture::isValid() const
{
    return m_width != 0 && m_height != 0 && DeviceTextureBase::isValid();
}

void DeviceTexture::setSize(int32_t width, int32_t height)
{
    m_width = width;
    m_height = height;
    initLevels();
}

void DeviceTexture::initLevels()
{
    const int32_t levels = device3d::mipLevelCount(uint32_t(m_width), uint32_t(m_height));
    // A 256 x 128 texture has 9 levels and gets mask 0x1ff. Shifting a 32-bit value by 32 is
    // undefined, hence the separate case.
    m_missingLevels = levels >= 32 ? ~uint32_t(0) : (uint32_t(1) << levels) - 1;
    updateLowestLevel(m_missingLevels);
}

void DeviceTexture::markLevelUploaded()
{
    if (m_currentLevel >= 0 && m_currentLevel < 32)
        m_missingLevels &= ~(uint32_t(1) << m_currentLevel);
    updateLowestLevel(m_missingLevels);
}

bool DeviceTexture::isComplete(bool baseLevelOnly) const
{
    if (baseLevelOnly)
        return (m_missingLevels & 1) == 0;
    // The streaming levels at the low end may be missing; with 2 of them, mask 0x3 still counts as
    // complete.
    return (m_missingLevels >> streamingLevels()) == 0;
}

void DeviceTexture::markSurfaceRendered(int32_t)
{
    m_missingLevels = 0;
    setLowestCompleteLevel(0);
}

bool DeviceTexture::fitsDeviceLimits() const
{
    const int32_t limit = device() ? device()->maxTextureSize() : 0;
    return m_width != 0 && m_height != 0 && m_width <= limit && m_height <= limit &&
           device3d::isStorageFormat(storageFormat());
}

} // namespace coreplayer
