/*
 * Keeps width, height and one upload flag, with no record per level, and fixes compression at
 * none. A size must be set before isValid can be true, and markUploaded or markSurfaceRendered
 * must run before isComplete is.
 */
#pragma once

// A rectangle texture of a device: any size, one level, no compression.

#include "player/gpu/device3d/DeviceTextureBase.h"

namespace coreplayer {

class DeviceRectangleTexture : public DeviceTextureBase {
public:
    DeviceRectangleTexture(Context3DDevice* device, int32_t format, bool optimizeForRenderToTexture);

    int32_t kind() const override { return device3d::kKindRectangleTexture; }
    bool isValid() const override;
    bool isComplete(bool baseLevelOnly) const override;
    void markSurfaceRendered(int32_t surface) override;
    // The value is dropped, so compressionKind stays 0 for callers that handle textures through
    // the base class.
    void setCompressionKind(int32_t) override {}
    int32_t compressionKind() const override { return 0; }
    virtual bool fitsDeviceLimits() const;

    int32_t width() const { return m_width; }
    int32_t height() const { return m_height; }
    void setSize(int32_t width, int32_t height)
    {
        m_width = width;
        m_height = height;
    }
    void markUploaded() { m_notUploaded = false; }

private:
    int32_t m_width = 0;
    int32_t m_height = 0;
    bool m_notUploaded = true;
};

} // namespace coreplayer
