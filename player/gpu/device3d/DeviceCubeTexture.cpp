/*
 * Tracks which mip levels of the six faces still lack data and answers whether the cube can be
 * sampled. Each face has a bitmask of missing levels; uploads and rendering clear bits, then
 * rebuildUnion folds the six masks into the one that isComplete reads and hands it to
 * updateLowestLevel.
 */
#include "player/gpu/device3d/DeviceCubeTexture.h"

#include "player/gpu/device3d/DeviceTextureFormats.h"

namespace coreplayer {

DeviceCubeTexture::DeviceCubeTexture(Context3DDevice* device, int32_t format, bool optimizeForRenderToTexture,
                                     int32_t streamingLevels)
    : DeviceTextureBase(device, device3d::kKindCubeTexture, 1, format, optimizeForRenderToTexture, streamingLevels)
{
    for (uint32_t& missing : m_faceMissing)
        missing = ~uint32_t(0);
}

bool DeviceCubeTexture::isValid() const
{
    return m_size != 0 && DeviceTextureBase::isValid();
}

void DeviceCubeTexture::setSize(int32_t size)
{
    m_size = size;
    initLevels();
}

void DeviceCubeTexture::initLevels()
{
    const int32_t levels = device3d::mipLevelCount(uint32_t(m_size));
    // One bit per level: 4 levels give 1111b. Shifting a 32-bit value by 32 is undefined, so 32 or
    // more levels take the full mask.
    const uint32_t all = levels >= 32 ? ~uint32_t(0) : (uint32_t(1) << levels) - 1;
    for (uint32_t& missing : m_faceMissing)
        missing = all;
    m_missingUnion = all;
    updateLowestLevel(m_missingUnion);
}

void DeviceCubeTexture::rebuildUnion()
{
    m_missingUnion = 0;
    for (uint32_t missing : m_faceMissing)
        m_missingUnion |= missing;
    updateLowestLevel(m_missingUnion);
}

void DeviceCubeTexture::markLevelUploaded()
{
    if (m_currentFace >= 0 && m_currentFace < kFaces && m_currentLevel >= 0 && m_currentLevel < 32)
        m_faceMissing[m_currentFace] &= ~(uint32_t(1) << m_currentLevel);
    rebuildUnion();
}

bool DeviceCubeTexture::isComplete(bool baseLevelOnly) const
{
    if (baseLevelOnly)
        return (m_missingUnion & 1) == 0;
    // Streamed levels, the lowest bits, may be absent: with streamingLevels 2, a union of 0011b is
    // complete and 0100b is not.
    return (m_missingUnion >> streamingLevels()) == 0;
}

void DeviceCubeTexture::markSurfaceRendered(int32_t surface)
{
    if (surface < 0 || surface >= kFaces)
        return;
    // Rendering counts as filling every level of the face, not just level 0.
    m_faceMissing[surface] = 0;
    rebuildUnion();
}

bool DeviceCubeTexture::fitsDeviceLimits() const
{
    return m_size >= 1 && m_size <= kMaximumSize && device3d::isStorageFormat(storageFormat());
}

} // namespace coreplayer
