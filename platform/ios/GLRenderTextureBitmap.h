#pragma once

// A texture bitmap the GPU also draws into, through an off-screen target
// taken from the display context's pool while it draws. Its pixels reach
// the CPU by reading the target back; a bitmap core mirroring it is read
// again only after drawing replaced its contents as a whole.

#include <cstdint>
#include <memory>

#include "platform/ios/GLTextureBitmap.h"
#include "platform/ios/GLTextureTarget.h"
#include "player/render/surface/BitmapGpuDrawing.h"

namespace coreplayer {
class SBitmapCore;
}

namespace vyr {

class GLRenderTextureBitmap : public GLTextureBitmap, public coreplayer::BitmapGpuDrawing {
public:
    // Pool kinds: 1 draws without anti-aliasing.
    static constexpr int32_t kPlainTarget = 1;

    GLRenderTextureBitmap(TVgc::SpinLock& lock, GLDisplayContext& context, int32_t width, int32_t height,
                          uint32_t flags);
    ~GLRenderTextureBitmap() override;

    int64_t byteSize() const override { return int64_t(width()) * height() * 4; }
    bool isValid() const override;
    bool supportsDeviceText() const override { return false; }
    bool describeBits(coreplayer::SBitmapCore& core) override { return syncToBitmapCore(core); }
    bool isGpuComposited() const override { return false; }
    coreplayer::BitmapGpuDrawing* gpuDrawing() override { return m_suppressDrawing ? nullptr : this; }

    bool createGLTexture() override;
    void releaseGLTexture() override;

    // Draws into the texture from now on (the screen's framebuffer for the
    // screen bitmap): a pooled target of the kind bound with the viewport,
    // the whole bitmap without one.
    bool bindAsTarget(const coreplayer::SRECT* viewport, int32_t kind);
    // Drawing ended: the target resolves into the texture and goes back.
    void releaseTarget(const coreplayer::SRECT* rect);
    // Writes the framebuffer's rectangle (GL's rows from the bottom) into
    // dst top-down, as stored words; false when the texture cannot be bound
    // as a target.
    bool readPixels(uint8_t* dst, int32_t dstRowBytes, int32_t x, int32_t y, int32_t width, int32_t height);
    // Gives the core the bitmap's pixels: it gets its own when it has none,
    // and is read again only when drawing replaced the contents.
    bool syncToBitmapCore(coreplayer::SBitmapCore& core);

    // BitmapGpuDrawing: software drawing goes into the texture through the
    // GPU, so a changed rectangle needs nothing more.
    void cpuChangedRect(const coreplayer::SRECT&, int32_t) override {}

    uint32_t samplingTexture() const { return m_samplingTexture; }
    GLTextureTarget* target() const { return m_target.get(); }
    // While set, the bitmap offers no GPU drawing.
    void setSuppressDrawing(int32_t value) { m_suppressDrawing = value; }

private:
    bool makeSamplingTexture(const host::GlApi& gl);
    void giveBackTarget();
    void deleteSamplingTexture();

    float m_inverseWidth = 0;
    float m_inverseHeight = 0;
    int32_t m_suppressDrawing = 0;
    std::unique_ptr<GLTextureTarget> m_target;
    int32_t m_targetKind = 0;
    uint32_t m_samplingTexture = 0;
};

} // namespace vyr
