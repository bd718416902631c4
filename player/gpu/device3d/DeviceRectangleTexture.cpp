/*
 * Answers whether a single-level texture has a size, has content and fits the device. One flag
 * stands for the content: it starts as not uploaded and is cleared by an upload or by rendering,
 * after which isComplete is true whichever levels the sampler reads.
 */
#include "player/gpu/device3d/DeviceRectangleTexture.h"

#include "player/gpu/device3d/Context3DDevice.h"
#include "player/gpu/device3d/DeviceTextureFormats.h"

namespace coreplayer {

DeviceRectangleTexture::DeviceRectangleTexture(Context3DDevice* device, int32_t format,
                                               bool optimizeForRenderToTexture)
    : DeviceTextureBase(device, device3d::kKindRectangleTexture, 2, format, optimizeForRenderToTexture, 0)
{
    setLowestCompleteLevel(0);
}

bool DeviceRectangleTexture::isValid() const
{
    return m_width != 0 && m_height != 0 && DeviceTextureBase::isValid();
}

bool DeviceRectangleTexture::isComplete(bool) const
{
    return !m_notUploaded;
}

void DeviceRectangleTexture::markSurfaceRendered(int32_t)
{
    m_notUploaded = false;
}

bool DeviceRectangleTexture::fitsDeviceLimits() const
{
    if (!device() || m_width == 0 || m_height == 0)
        return false;
    // Larger than a texture may be, a rectangle still fits as a back buffer.
    const auto fits = [this](int32_t side) {
        // Each side is judged alone against the larger of the two limits: with limits of 2048 and
        // 4096, 3000 by 100 fits.
        return side <= device()->maxTextureSize() || side <= device()->maxBackBufferSize();
    };
    const int32_t format = storageFormat();
    return fits(m_width) && fits(m_height) && device3d::isStorageFormat(format) && format != device3d::kCompressed &&
           format != device3d::kCompressedAlpha;
}

} // namespace coreplayer
