#pragma once

// The OpenGL ES renderer of the gpu render mode, one per display context:
// it runs frames over the dirty rectangles under the view's GPU lock, keeps
// the textures and GL objects it hands out so that they go with it, and
// forwards to its layer machine and its draw half. Calls
// come from the player's thread while the context is current.

#include <cstdint>
#include <memory>
#include <vector>

#include "player/core/player/GLResourceList.h"
#include "player/gpu/GLRendererHost.h"
#include "player/gpu/renderer/GLTextureHost.h"
#include "player/gpu/renderer/GpuSolidFill.h"
#include "player/gpu/renderer/LayerStateHost.h"
#include "player/gpu/renderer/LayerStateMachine.h"
#include "player/gpu/renderer/OffscreenPool.h"
#include "player/gpu/renderer/OffscreenTarget.h"
#include "player/gpu/renderer/TextureFormatTable.h"
#include "player/render/bitmap/IGPURenderInterface.h"

namespace coreplayer {

class GLRendererParts;

class GLRenderer : public IGPURenderInterface,
                   public GLResourceList,
                   public GLTextureHost,
                   private LayerStateHost {
public:
    // Why the frame holds the view's GPU lock.
    static constexpr int32_t kLockFrame = 1;
    // Pools of off-screen targets: layers pushed over objects, and targets
    // that render into textures.
    static constexpr int32_t kLayerPool = 0;
    static constexpr int32_t kTexturePool = 1;

    GLRenderer(GLRendererHost& host, GLRendererParts& parts);
    ~GLRenderer() override;

    // IGPURenderInterface
    void makeCurrent() override;
    bool initialize() override;
    void setFlipY(bool flip) override { m_flipY = flip; }
    bool flipY() const override { return m_flipY; }
    bool beginFrame(const SRECT& rect, bool preserveDepth) override;
    bool beginFrameAndClear(const SRECT* rects, int32_t count, uint32_t argb) override;
    void resetState() override;
    void endFrame() override;
    void clear(uint32_t argb, const SRECT* rect) override;
    void setSuperSampling(int32_t factor) override;
    int32_t superSampling() const override { return m_superSampling; }
    bool pushOffscreen(const SRECT& clip) override;
    bool popOffscreen(int32_t blendMode) override;
    void pushClip(const SRECT& rect) override;
    void popClip() override;
    std::unique_ptr<GpuTexture> createTexture(GPUTextureSource* owner) override;
    void registerTexture(GPUTextureSource* source) override;
    void unregisterTexture(GPUTextureSource* source) override;
    bool isTextureRegistered(const GPUTextureSource* source) const override;
    bool formatNeedsSwizzle(int32_t row) const override { return m_formats.formatNeedsSwizzle(row); }
    void beginUniqueDepth() override;
    void endUniqueDepth() override;
    bool isBuildingMask() const override;
    int32_t maskCount() const override;
    void beginMask(const SRECT& bounds) override;
    void endMaskShape() override;
    void beginRectMask(const SRECT& rect, const MATRIX* matrix) override;
    void endMask() override;
    void beginStencilClear(int32_t fillRule) override;
    void beginStencilShape() override;
    void beginStencilContent() override;
    void endStencil() override;
    int32_t stencilMode() const override;
    bool stencilEvenOdd() const override;
    bool uniqueDepthActive() const override;
    void releaseResources() override;
    CorePlayer* surfaceHandle() const override { return m_host.player(); }
    void clampTextureSize(int32_t& width, int32_t& height) const override;
    int32_t gpuVendor() const override { return m_capabilities.vendor; }
    int32_t clipRectCount() const override { return int32_t(m_clipRects.size()); }
    const SRECT* clipRects() const override { return m_clipRects.data(); }
    bool inFrame() const override { return m_inFrame; }

    // GLTextureHost and the layer machine's host
    const host::GlApi& gl() override { return m_host.gl(); }
    const TextureFormatTable& textureFormats() const override { return m_formats; }
    bool hasUnpackRowLength() const override { return m_capabilities.unpackRowLength; }
    uint32_t checkGLErrors() override { return m_host.checkGLErrors(); }

    LayerStateMachine& layers() { return m_layers; }
    // Clears and masks of several rectangles are drawn with it.
    GpuSolidFill& scratchSolidFill() { return m_scratchFill; }
    bool skipDraw() const override { return m_skipDraw; }

    size_t pooledTargets(int32_t pool) const { return m_pools[pool].size(); }
    int32_t antiAliasLevel() const { return m_antiAliasLevel; }
    int32_t superSamplingShift() const { return m_superSamplingShift; }
    int32_t maxTextureSize() const { return m_maxTextureSize; }
    bool tearingDown() const { return m_tearingDown; }
    const GLRendererHost::Capabilities& capabilities() const { return m_capabilities; }
    GLRendererHost& host() const { return m_host; }

private:
    // The layer machine's view of the renderer and its display context.
    int32_t antiAliasFactor() const override { return m_superSampling; }
    bool stencilClipping() const override { return m_capabilities.stencilClipping; }
    bool hasCoverageClear() const override { return m_capabilities.coverageClear; }
    const SRECT* scissor() const override { return m_host.scissorEnabled() ? &m_host.scissor() : nullptr; }
    void setScissor(const SRECT* rect) override { m_host.setScissor(rect); }
    void setScissorReference(int32_t width, int32_t height, bool enabled) override
    {
        m_host.setScissorReference(width, height, enabled);
    }
    bool fillScratchRect(const SRECT& rect, const MATRIX& matrix) override;

    bool startFrame(const SRECT* rects, int32_t count, bool preserveDepth, bool clearing, uint32_t argb);
    bool pushScreenLayer(RenderLayer& layer);
    void keepFrameRects(const SRECT* rects, int32_t count, int32_t height);
    bool clearsScreenDirectly(const RenderLayer& layer, bool clearing) const;
    void clearScreenDirectly(uint32_t argb, bool preserveDepth);
    void limitToFrame(const RenderLayer& layer, const SRECT& frameUnion, bool preserveDepth);
    bool clearFrameRects(const SRECT* rects, int32_t count, const SRECT& frameUnion, uint32_t argb);
    void releaseRegisteredTextures();
    // A free target of the pool sized to the request, or a new one; null
    // when none can be had.
    std::unique_ptr<OffscreenTarget> takeOffscreen(int32_t pool, int32_t width, int32_t height);
    bool compositeOffscreen(OffscreenTarget& target, const SRECT& drawn, int32_t blendMode);
    SRECT flipped(const SRECT& rect, int32_t height) const;

    GLRendererHost& m_host;
    GLRendererParts& m_parts;
    GLRendererHost::Capabilities m_capabilities;
    TextureFormatTable m_formats;
    int32_t m_maxTextureSize = 0;

    bool m_inFrame = false;
    bool m_flipY = true;
    bool m_tearingDown = false;
    bool m_multiRectClear = false;
    // Nothing drawn could show: the display context's scissor is empty.
    bool m_skipDraw = false;

    int32_t m_superSampling = 0;
    int32_t m_antiAliasLevel = 0;
    int32_t m_superSamplingShift = 0;

    LayerStateMachine m_layers{*this};
    GpuSolidFill m_scratchFill;

    // The frame's rectangles in the screen's rows.
    std::vector<SRECT> m_clipRects;
    // An entry is null while the renderer tears down: sources leaving then
    // must not move the others under the loop that releases them.
    std::vector<GPUTextureSource*> m_textures;
    OffscreenPool<OffscreenTarget> m_pools[2];
    // The targets of pushOffscreen, innermost last.
    std::vector<std::unique_ptr<OffscreenTarget>> m_pushedTargets;
};

} // namespace coreplayer
