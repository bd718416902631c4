/*
 * Answers the GL device's surface calls from public fields, which a test sets beforehand to steer
 * the device or reads afterwards to see what it did. The device attaches itself first; until then,
 * and after it detaches or once failed is set, makeCurrent, drawToBitmap and present refuse.
 * configureBackBuffer records the request and resizes the 3D rectangle, and pixel() reads what
 * reached the view's framebuffer. The GL objects are made in the constructor and deleted in the
 * destructor, so the context must be current at both times.
 */
#pragma once

// A stage view's GL surface for the GL device's tests, over a Mesa
// context: the view's framebuffer is a framebuffer object of the test's
// size with depth and stencil, the 3D rectangle sits at an origin inside
// it, and what the device asks of it is counted. The benchmarks use it too.

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "host/eagl/EaglContext.h"
#include "player/core/player/DisplayContext.h"
#include "player/gpu/device3dgl/Context3DFramebufferGL.h"
#include "player/gpu/device3dgl/Dudud3ASurface.h"
#include "player/render/surface/PlatformBitmap.h"

namespace coreplayer::testing3d {

// The context is kept by reference and must outlive the surface; MesaSurfaceFixture drops its
// surface before it replaces or releases the context.
class MesaDudud3ASurface final : public Dudud3ASurface {
public:
    MesaDudud3ASurface(host::EaglContext& context, int32_t width, int32_t height)
        : m_context(context), m_width(width), m_height(height), m_lock(nullptr)
    {
        // Until configureBackBuffer is called the 3D rectangle covers the whole surface.
        viewport[2] = width;
        viewport[3] = height;
        // Any API other than kGles3 counts as version 2. A test may overwrite the field afterwards
        // to have the device told otherwise.
        glesVersion = context.api() == host::EaglContext::Api::kGles3 ? 3 : 2;
        const host::GlApi& table = context.gl();
        table.glGenFramebuffers(1, &m_framebuffer);
        table.glGenRenderbuffers(2, m_renderbuffers);
        table.glBindRenderbuffer(GL_RENDERBUFFER, m_renderbuffers[0]);
        table.glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        table.glBindRenderbuffer(GL_RENDERBUFFER, m_renderbuffers[1]);
        // One packed buffer holds depth and stencil, and GL_DEPTH_STENCIL_ATTACHMENT below
        // attaches it to both points.
        table.glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
        table.glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
        table.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_renderbuffers[0]);
        table.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                        m_renderbuffers[1]);
        // Without the clear the colour buffer's first contents are undefined, and pixel() could
        // not tell untouched areas from drawn ones. The framebuffer stays bound afterwards.
        table.glClearColor(0, 0, 0, 0);
        table.glClear(GL_COLOR_BUFFER_BIT);
    }
    ~MesaDudud3ASurface() override
    {
        const host::GlApi& table = m_context.loadedGl();
        table.glDeleteFramebuffers(1, &m_framebuffer);
        table.glDeleteRenderbuffers(2, m_renderbuffers);
    }

    const host::GlApi& gl() override { return m_context.gl(); }
    bool beginAccess() override { return true; }
    void endAccess() override {}
    bool releaseHook() override { return true; }
    bool makeCurrent(bool changed) override
    {
        // Refused calls return before the counters, so makeCurrentCalls holds just the attempts
        // that reached EGL, and changedCalls is a part of them.
        if (failed || !device)
            return false;
        ++makeCurrentCalls;
        changedCalls += changed ? 1 : 0;
        host::GraphicsError error;
        // The error's details are dropped and the caller sees success or failure alone.
        return host::EaglContext::setCurrent(&m_context, &error);
    }
    void endCurrent() override {}
    bool needsPowerOfTwo() const override { return powerOfTwo; }
    bool hasExtension(const char* name) const override
    {
        const GLubyte* list = m_context.gl().glGetString(GL_EXTENSIONS);
        return !failed && name && host::hasExtensionToken(reinterpret_cast<const char*>(list), name);
    }
    DisplayGPULock& gpuLock() override { return m_lock; }
    CorePlayer* player() const override { return owner; }
    bool attachDevice(Context3DDeviceGL* attached) override
    {
        // A plain pointer, not owned; detachDevice clears it.
        device = attached;
        return true;
    }
    void detachDevice() override
    {
        device = nullptr;
        ++detaches;
    }
    int32_t glesMajorVersion() const override { return glesVersion; }
    bool hasOwnFramebuffer() const override { return ownFramebuffer; }
    bool configureBackBuffer(int32_t width, int32_t height, int32_t antiAlias, bool depthAndStencil) override
    {
        // Recorded before refuseConfigure is looked at, so a test can check the arguments of a
        // refused call too. The rectangle changes in that case as well.
        configured = {width, height, antiAlias, depthAndStencil ? 1 : 0};
        // The 3D rectangle takes the back buffer's size.
        viewport[2] = width;
        viewport[3] = height;
        return !refuseConfigure;
    }
    bool setAntiAlias(int32_t level) override
    {
        antiAlias = level;
        return true;
    }
    bool bindFramebuffer() override
    {
        m_context.gl().glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
        return true;
    }
    bool contextFailed() const override { return failed; }
    bool drawToBitmap(Context3DFramebufferGL& backBuffer, PlatformBitmap& bitmap) override
    {
        // The lock comes last in the chain: a bitmap turned away by an earlier test was not
        // locked, and one that gets past this line is unlocked below whether or not the read
        // worked.
        if (failed || !device || (bitmap.format() != 1 && bitmap.format() != 2) || !bitmap.lock(nullptr))
            return false;
        const bool read = backBuffer.readPixels(bitmap.getBits(), bitmap.width(), bitmap.height(),
                                                bitmap.getRowBytes(), bitmap.format() == 1);
        // GL returns the bottom row first, while the bitmap wants the top one.
        flipRows(bitmap.getBits(), bitmap.height(), bitmap.getRowBytes());
        bitmap.unlock();
        return read;
    }
    bool present(Context3DFramebufferGL& backBuffer) override
    {
        if (failed || !device)
            return false;
        ++presents;
        // A back buffer that is the surface itself has nothing to swap, and a multisampled one is
        // left alone here; the present is counted either way.
        if (!backBuffer.usesSurface() && backBuffer.isSingleSampled())
            backBuffer.swap();
        return true;
    }
    int32_t viewportX() const override { return viewport[0]; }
    int32_t viewportY() const override { return viewport[1]; }
    int32_t viewportWidth() const override { return viewport[2]; }
    int32_t viewportHeight() const override { return viewport[3]; }

    // The view's framebuffer's pixel at GL coordinates (y from the bottom),
    // as 0xAARRGGBB.
    uint32_t pixel(int32_t x, int32_t y)
    {
        const host::GlApi& table = m_context.loadedGl();
        // The view's framebuffer stays bound after the read, which matters to a test that goes on
        // issuing GL calls itself.
        table.glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
        uint8_t rgba[4] = {};
        table.glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        // Bytes 11, 22, 33, ff become 0xFF112233.
        return uint32_t(rgba[3]) << 24 | uint32_t(rgba[0]) << 16 | uint32_t(rgba[1]) << 8 | rgba[2];
    }

    // The readback's rows as the surface turns them upright.
    static void flipRows(uint8_t* pixels, int32_t rows, int32_t rowBytes)
    {
        std::vector<uint8_t> swap(static_cast<size_t>(rowBytes));
        // Rows trade places from the outside in. Of three rows, 0 and 2 are exchanged and 1 stays;
        // with one row or none the loop does not run.
        for (int32_t top = 0, bottom = rows - 1; top < bottom; ++top, --bottom) {
            uint8_t* a = pixels + size_t(top) * size_t(rowBytes);
            uint8_t* b = pixels + size_t(bottom) * size_t(rowBytes);
            std::memcpy(swap.data(), a, size_t(rowBytes));
            std::memcpy(a, b, size_t(rowBytes));
            std::memcpy(b, swap.data(), size_t(rowBytes));
        }
    }

    Context3DDeviceGL* device = nullptr;
    CorePlayer* owner = nullptr;
    int32_t glesVersion = 3;
    // X, y, width and height. configureBackBuffer changes the last two, so an origin set by a test
    // survives it.
    int32_t viewport[4] = {0, 0, 0, 0};
    bool ownFramebuffer = true;
    bool powerOfTwo = false;
    bool failed = false;
    bool refuseConfigure = false;
    // Stays -1 until setAntiAlias is called, which tells no call from a call with level 0.
    int32_t antiAlias = -1;
    // Width, height, antialias level, and 1 or 0 for depth and stencil.
    std::array<int32_t, 4> configured{};
    int32_t makeCurrentCalls = 0;
    int32_t changedCalls = 0;
    int32_t presents = 0;
    int32_t detaches = 0;

private:
    host::EaglContext& m_context;
    int32_t m_width;
    int32_t m_height;
    DisplayGPULock m_lock;
    GLuint m_framebuffer = 0;
    GLuint m_renderbuffers[2] = {};
};

} // namespace coreplayer::testing3d
