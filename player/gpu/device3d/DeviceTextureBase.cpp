/*
 * Keeps the state that textures share: formats, the budget charge and the lowest mip level ready
 * for sampling. Subclasses pass their missing-level mask to updateLowestLevel, while the upload
 * methods here only report success and allocate reports failure. The charge goes back to the
 * device on request or in the destructor.
 */
#include "player/gpu/device3d/DeviceTextureBase.h"

#include <bit>

#include "player/gpu/device3d/Context3DDevice.h"
#include "player/gpu/device3d/DeviceTextureFormats.h"

namespace coreplayer {

DeviceTextureBase::DeviceTextureBase(Context3DDevice* device, int32_t kind, int32_t compressedGroup, int32_t format,
                                     bool optimizeForRenderToTexture, int32_t streamingLevels)
    : DeviceResource(device),
      m_budgetKind(kind),
      m_compressedGroup(compressedGroup),
      m_optimizeForRenderToTexture(optimizeForRenderToTexture),
      m_storageFormat(format),
      m_format(format),
      m_streamingLevels(streamingLevels)
{
}

DeviceTextureBase::~DeviceTextureBase()
{
    releaseTextureBudget();
}

bool DeviceTextureBase::isValid() const
{
    return device3d::isStorageFormat(m_storageFormat);
}

bool DeviceTextureBase::upload(const uint8_t*, uint32_t, int32_t, int32_t)
{
    return true;
}

bool DeviceTextureBase::uploadFrom(const TextureUploadSource&, int32_t, int32_t)
{
    return true;
}

bool DeviceTextureBase::allocate(bool, int32_t)
{
    return false;
}

void DeviceTextureBase::setCompressionKind(int32_t kind)
{
    m_compressionKind = kind;
    if (kind != 0)
        return;
    // Without a compressed upload the pixels are stored as plain 32-bit ones,
    // keeping the sRGB reading of the sRGB formats.
    const bool srgb = m_storageFormat != device3d::textureFormat(m_storageFormat).baseFormat;
    // Format 12 has base 6 and so becomes 11; format 6 is its own base and becomes 1.
    m_storageFormat = srgb ? device3d::kBgraSrgb : device3d::kBgra;
}

// With 3 streaming levels, mask 0x8 gives -1 as a required level is absent, 0x2 gives 2 as
// sampling starts above the highest missing level, and 0 gives 0.
void DeviceTextureBase::updateLowestLevel(uint32_t missing)
{
    if (m_streamingLevels == 0)
        m_lowestCompleteLevel = 0;
    else if ((missing >> m_streamingLevels) != 0)
        m_lowestCompleteLevel = -1;
    else
        m_lowestCompleteLevel = int32_t(std::bit_width(missing));
}

void DeviceTextureBase::releaseTextureBudget()
{
    if (m_chargedBytes == 0 || !device())
        return;
    device()->releaseResourceBudget(m_budgetKind, m_chargedBytes);
    // Tests the format given at creation, since setCompressionKind may have changed the storage
    // format.
    if (m_compressedGroup >= 0 && device3d::isCountedCompressed(m_format))
        device()->releaseCompressed(m_compressedGroup, m_chargedBytes);
    // Zero makes a second call do nothing.
    m_chargedBytes = 0;
}

} // namespace coreplayer
