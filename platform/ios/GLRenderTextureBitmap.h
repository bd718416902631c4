#pragma once

// A texture bitmap the GPU also draws into, through an off-screen target
// taken from the display context's pool while it draws. Its pixels reach
// the CPU by reading the target back; a bitmap core mirroring it is read
// again only after drawing replaced its contents as a whole.

#include <cstdint>
#include <memory>

#include "platform/ios/GLTextureBitmap.h"
#include "player/gpu/GLTextureTarget.h"
#include "player/render/surface/BitmapGpuDrawing.h"

namespace coreplayer {
class RenderLayer;
class SBitmapCore;
}

namespace vyr {

class GLRenderTextureBitmap : public GLTextureBitmap, public coreplayer::BitmapGpuDrawing {
public:
    // Pool kinds: 1 draws without anti-aliasing.
    static constexpr int32_t kPlainTarget = coreplayer::GLTextureTarget::kPlainKind;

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
    // The screen bitmap: drawn straight into the display context's drawable.
    bool bindsScreenFramebuffer() const { return (flags() & coreplayer::kSurfaceUploadOnUnlock) != 0; }
    // Drawing ended: the target resolves into the texture and goes back.
    void releaseTarget(const coreplayer::SRECT* rect);
    // As a layer of the renderer's stack: bound through a target of the
    // sample kind with the scissor of the layer's top clip, and at the end
    // resolved and given back.
    bool bindAsLayer(const coreplayer::SRECT& topClip);
    void finishAsLayer(const coreplayer::SRECT& topClip);
    // The bitmap as a layer of its own; null when the renderer must wrap it
    // in one to draw into it.
    virtual coreplayer::RenderLayer* renderLayer() { return nullptr; }
    // Writes the framebuffer's rectangle (GL's rows from the bottom) into
    // dst top-down, as stored words; false when the texture cannot be bound
    // as a target.
    bool readPixels(uint8_t* dst, int32_t dstRowBytes, int32_t x, int32_t y, int32_t width,
                    int32_t height) override;
    // Drawing starts, over the rectangle (pixels, rows from the top) or the
    // whole bitmap. The renderer of the gpu render mode draws by itself;
    // otherwise the bitmap is bound as the target over the rectangle, which
    // the draw projection maps onto clip space.
    bool beginDrawing(int32_t sampleKind, const coreplayer::SRECT* rect);
    // The rectangle of the drawn contents (GL's rows) into the display
    // context's scratch texture, at the same place; false when nothing was
    // copied.
    bool copyToScratch(const coreplayer::SRECT& rect);
    // Through the renderer only: false without one, so that the caller
    // changes the pixels itself.
    bool fillRect(const coreplayer::SRECT* rect, uint32_t colour) override;
    bool scrollContents(int32_t dx, int32_t dy, int32_t height, int32_t width) override;
    // Gives the core the bitmap's pixels: it gets its own when it has none,
    // and is read again only when drawing replaced the contents.
    bool syncToBitmapCore(coreplayer::SBitmapCore& core);

    // BitmapGpuDrawing: software drawing goes into the texture through the
    // GPU, so a changed rectangle needs nothing more.
    void cpuChangedRect(const coreplayer::SRECT&, int32_t) override {}

    uint32_t samplingTexture() const { return m_samplingTexture; }
    const float* drawProjection() const { return m_drawProjection; }
    int32_t sampleKind() const { return m_sampleKind; }
    void setSampleKind(int32_t kind) { m_sampleKind = kind; }
    coreplayer::GLTextureTarget* target() const { return m_target.get(); }
    // While set, the bitmap offers no GPU drawing.
    void setSuppressDrawing(int32_t value) { m_suppressDrawing = value; }

    // A scroll's rectangles clipped to the bitmap: where the moved pixels
    // come from and where they land.
    struct ScrollPlan {
        coreplayer::SRECT source;
        coreplayer::SRECT destination;
    };
    static ScrollPlan planScroll(int32_t dx, int32_t dy, int32_t spanY, int32_t spanX, int32_t width,
                                 int32_t height);

private:
    // What moves past an edge shortens the source by as much.
    static void clipSpan(int32_t& low, int32_t& high, int32_t& sourceLow, int32_t& sourceHigh, int32_t limit);
    void scissorTo(const coreplayer::SRECT& clip);
    bool makeSamplingTexture(const host::GlApi& gl);
    void giveBackTarget();
    void deleteSamplingTexture();

    float m_drawProjection[4] = {0, 0, 0, 0};
    int32_t m_sampleKind = 0;
    float m_inverseWidth = 0;
    float m_inverseHeight = 0;
    int32_t m_suppressDrawing = 0;
    std::unique_ptr<coreplayer::GLTextureTarget> m_target;
    int32_t m_targetKind = 0;
    uint32_t m_samplingTexture = 0;
};

} // namespace vyr
