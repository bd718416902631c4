#pragma once

// A framebuffer of a back end: the back buffer's, or one of the device's
// cache for rendering into textures.

#include <cstdint>

namespace coreplayer {

class DeviceTextureBase;

struct FramebufferShape {
    int32_t width = 0;
    int32_t height = 0;
    int32_t antiAlias = 0;
    int32_t depthAndStencil = 0;
    int32_t format = 0;
    int32_t flag = 0;

    bool operator==(const FramebufferShape&) const = default;
};

class DeviceFramebuffer {
public:
    virtual ~DeviceFramebuffer() = default;

    virtual bool isCompatible(const FramebufferShape& shape) const = 0;
    virtual bool configure(const FramebufferShape& shape, bool isBackBuffer) = 0;
    // Output 0.
    virtual void attachTexture(DeviceTextureBase* texture, int32_t surface) = 0;
    virtual void detachTexture(DeviceTextureBase* texture, int32_t surface) = 0;
    // Outputs 1-3.
    virtual void attachOutput(DeviceTextureBase* texture, int32_t surface, int32_t output) = 0;
    virtual void detachOutput(DeviceTextureBase* texture, int32_t surface, int32_t output) = 0;

    // Set when the back buffer's framebuffer was configured anew.
    bool cleared = false;
};

} // namespace coreplayer
