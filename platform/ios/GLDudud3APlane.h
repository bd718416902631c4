#pragma once

// A Dudud3A layer drawn with the stage's own GL context and drawable: the
// 3D device's surface over the view's GL display context. The device
// configures its back buffer as the screen's framebuffer, draws into the
// layer's rectangle of it, and presents the whole screen itself, once a
// frame, while the display context's own present stands aside. Its layer
// side takes the rectangle the Dudud3A places it at. The device's detach
// ends the plane.

#include <cstdint>

#include "player/core/player/DisplayContext.h"
#include "player/core/player/Dudud3ALayer.h"
#include "player/geom/SRect.h"
#include "player/gpu/device3dgl/Dudud3ASurface.h"

namespace vyr {

class GLDisplayContext;

class GLDudud3APlane final : public coreplayer::Dudud3ASurface, public coreplayer::Dudud3ALayer {
public:
    // The plane of index 0 becomes the display context's Dudud3A plane.
    GLDudud3APlane(GLDisplayContext& display, int32_t layerIndex);
    ~GLDudud3APlane() override;
    GLDudud3APlane(const GLDudud3APlane&) = delete;
    GLDudud3APlane& operator=(const GLDudud3APlane&) = delete;

    int32_t layerIndex() const { return m_layerIndex; }
    bool disposed() const { return m_disposed; }
    // The display context goes first: the plane answers as failed from now on.
    void displayGone();
    // The samples asked for the screen's framebuffer: 0 at level 0 and
    // below, else 2^level, at most 4.
    static int32_t samplesFor(int32_t antiAlias);
    // The layer's rectangle in the screen's pixels (y from the top).
    const coreplayer::SRECT& layerRect() const { return m_rect; }

    // ---- The device's surface -----------------------------------------------------

    const host::GlApi& gl() override;
    bool beginAccess() override { return true; }
    void endAccess() override {}
    bool releaseHook() override { return true; }
    // Makes the context current and readies the frame (prepareFrame).
    bool makeCurrent(bool changed) override;
    void endCurrent() override {}
    bool needsPowerOfTwo() const override;
    bool hasExtension(const char* name) const override;
    coreplayer::DisplayGPULock& gpuLock() override;
    coreplayer::CorePlayer* player() const override;
    bool attachDevice(coreplayer::Context3DDeviceGL* device) override;
    void detachDevice() override;
    int32_t glesMajorVersion() const override;
    bool hasOwnFramebuffer() const override { return true; }
    bool configureBackBuffer(int32_t width, int32_t height, int32_t antiAlias, bool depthAndStencil) override;
    bool setAntiAlias(int32_t antiAlias) override;
    bool bindFramebuffer() override;
    bool contextFailed() const override { return m_disposed; }
    bool drawToBitmap(coreplayer::Context3DFramebufferGL& backBuffer, coreplayer::PlatformBitmap& bitmap) override;
    bool present(coreplayer::Context3DFramebufferGL&) override { return presentScreen(); }
    int32_t viewportX() const override { return m_rect.xmin; }
    int32_t viewportY() const override;
    int32_t viewportWidth() const override { return m_rect.xmax - m_rect.xmin; }
    int32_t viewportHeight() const override { return m_rect.ymax - m_rect.ymin; }

    // ---- The Dudud3A's layer --------------------------------------------------------

    void setFrame(const coreplayer::SRECT& pixels) override { m_frame = pixels; }
    void updateGeometry() override;
    void setSourceRect(int32_t width, int32_t height) override;

    // The first call after a present clears the screen's bands outside the
    // layer (when no video plane shows there); clearAll marks the display
    // context's binding state dirty. False once disposed or detached.
    bool prepareFrame(bool clearAll);
    // The whole screen is presented, the stage's own last drawing over the
    // 3D content first; false once disposed or detached.
    bool presentScreen();

private:
    void clearBandsOutsideLayer();
    int32_t screenHeight() const;

    GLDisplayContext* m_display;
    // Once the display context went, the device's scopes still take a lock
    // (and find the plane failed).
    coreplayer::DisplayGPULock m_orphanLock{nullptr};
    // The platform's table, which outlives the display context's objects:
    // a device that lost its plane's context deletes nothing through it
    // once makeCurrent fails, but may still name it.
    const host::GlApi* m_gl;
    coreplayer::Context3DDeviceGL* m_device = nullptr;
    int32_t m_layerIndex;
    bool m_disposed = false;
    bool m_needsClear = false;
    coreplayer::SRECT m_rect{0, 0, 0, 0};
    coreplayer::SRECT m_frame{0, 0, 0, 0};
};

} // namespace vyr
