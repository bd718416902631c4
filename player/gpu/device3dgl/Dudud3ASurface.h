#pragma once

// The stage view's GL surface as a 3D device sees it: the GL context the
// display compositor shares with the device, its GPU lock, the view's own
// framebuffer that normally is the back buffer, and the presenting and
// reading back of finished frames. The player makes one surface for each
// device; the device's teardown detaches it, which ends the surface.

#include <cstdint>

#include "player/gpu/GlTableSource.h"

namespace coreplayer {

class Context3DDeviceGL;
class Context3DFramebufferGL;
class CorePlayer;
class DisplayGPULock;
class PlatformBitmap;

class Dudud3ASurface : public GlTableSource {
public:
    ~Dudud3ASurface() override = default;

    // A true answer is owed one endAccess.
    virtual bool beginAccess() = 0;
    virtual void endAccess() = 0;
    // Called before a resource's GL objects are deleted and when a back
    // buffer releases its own.
    virtual bool releaseHook() = 0;
    // False when the surface failed or has no device; a true changed marks
    // the surface's own cached display state dirty.
    virtual bool makeCurrent(bool changed) = 0;
    virtual void endCurrent() = 0;
    // Whether the context takes only power-of-two textures.
    virtual bool needsPowerOfTwo() const = 0;
    // Whether the name is a whole word of the context's extension string.
    virtual bool hasExtension(const char* name) const = 0;
    // Recursive; its reason and holder are the last user's kind and user.
    virtual DisplayGPULock& gpuLock() = 0;
    // The player the surface belongs to, or null.
    virtual CorePlayer* player() const = 0;
    virtual bool attachDevice(Context3DDeviceGL* device) = 0;
    // Forgets the device and ends the surface: nothing may use it after.
    virtual void detachDevice() = 0;
    // 2 or 3.
    virtual int32_t glesMajorVersion() const = 0;
    // Whether the back buffer can be the view's own framebuffer.
    virtual bool hasOwnFramebuffer() const = 0;
    // False when the application fixes the view's depth and stencil and the
    // request differs.
    virtual bool configureBackBuffer(int32_t width, int32_t height, int32_t antiAlias, bool depthAndStencil) = 0;
    // Multisampling of the view's framebuffer: off at 0 and below, else
    // 2^antiAlias samples, at most 4.
    virtual bool setAntiAlias(int32_t antiAlias) = 0;
    virtual bool bindFramebuffer() = 0;
    virtual bool contextFailed() const = 0;
    // Reads the back buffer into the locked pixels of a 32-bit bitmap
    // through Context3DFramebufferGL::readPixels, rows turned upright.
    virtual bool drawToBitmap(Context3DFramebufferGL& backBuffer, PlatformBitmap& bitmap) = 0;
    // Shows the finished frame: the view's framebuffer itself, or an
    // offscreen back buffer's front texture.
    virtual bool present(Context3DFramebufferGL& backBuffer) = 0;
    // The 3D rectangle inside the surface's framebuffer, in GL pixels
    // (y from the bottom).
    virtual int32_t viewportX() const = 0;
    virtual int32_t viewportY() const = 0;
    virtual int32_t viewportWidth() const = 0;
    virtual int32_t viewportHeight() const = 0;
};

} // namespace coreplayer
