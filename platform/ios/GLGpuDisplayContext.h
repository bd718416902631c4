#pragma once

// The gpu render mode's display context: the GPU renderer draws the display
// list into a screen bitmap that is one of the renderer's layers. The
// renderer is made on the first request for it; one that cannot initialise
// is not kept, and nothing is drawn on the GPU then. While a renderer is
// kept, the player builds and draws its display objects through it. A lost
// context takes the renderer with it, except while the renderer itself
// caused the loss.

#include <cstdint>
#include <memory>

#include "platform/ios/GLDisplayContext.h"
#include "player/render/surface/PlatformBitmap.h"

namespace coreplayer {
class GLRenderer;
class GLRendererDrawing;
class GLRendererFrames;
}

namespace vyr {

class GLLayerBitmap;
class GLRendererTextureRenderer;

class GLGpuDisplayContext : public GLDisplayContext {
public:
    // A render target drawn through the renderer.
    static constexpr uint32_t kScreenFlags = 0x4800;
    // Creation flags createGpuBitmap reads: a texture for a video plane
    // (made elsewhere), and a bitmap whose pixels live in memory.
    static constexpr uint32_t kVideoPlaneTexture = 0x1000;
    static constexpr uint32_t kMemoryBitmap = coreplayer::kSurfaceCpuAddressable;

    GLGpuDisplayContext(GLDisplayHost& host, std::unique_ptr<GLDisplayPlatform> platform, int32_t width,
                        int32_t height);
    ~GLGpuDisplayContext() override;

    int32_t engineKind() const override { return 2; }
    int32_t displayState() const override { return 2; }
    coreplayer::PlatformBitmap* screenBitmap() override;
    bool setUp() override;
    bool hasGpuRenderer() const override { return m_renderer != nullptr; }
    coreplayer::GLRenderer* getOrCreateRenderer();
    coreplayer::GLRenderer* renderer() const { return m_renderer.get(); }
    coreplayer::GpuRenderer* gpuRenderer() override;
    GLTextureRenderer* textureRenderer() override;
    coreplayer::RenderLayer* screenLayer() override;
    std::unique_ptr<coreplayer::PlatformBitmap> createPlatformBitmap(int32_t width, int32_t height, uint32_t format,
                                                                     uint32_t flags) override;
    bool resize(const coreplayer::SRECT& size, const coreplayer::SRECT& pixelSize) override;
    void releaseGL() override;
    void setAntiAliasLevel(int32_t factor) override;
    // The shown plane drawn into the renderer's frame after its clear, the
    // renderer's GL state reset around it, so the stage draws over it.
    bool drawPlanesInFrame() override;

protected:
    using GLDisplayContext::setAntiAliasLevel;
    // A renderer drawing through this context, not yet initialised.
    virtual std::unique_ptr<coreplayer::GLRenderer> makeRenderer();
    void beforeSwap() override {}
    void drawBeforeSwap() override {}
    int32_t bitmapWidth() override;
    int32_t bitmapHeight() override;
    bool viewIsFullScreen() override { return false; }
    void viewPixelSize(int32_t* width, int32_t* height) override;
    coreplayer::SRECT fullScreenContentRect() override { return coreplayer::SRECT(); }

private:
    std::unique_ptr<GLLayerBitmap> makeScreenBitmap(int32_t width, int32_t height, uint32_t flags);
    std::unique_ptr<coreplayer::PlatformBitmap> createGpuBitmap(int32_t width, int32_t height, uint32_t format,
                                                                uint32_t flags);
    bool resizeGpu(int32_t width, int32_t height);
    void releaseRenderer();
    // The player's display objects draw through the renderer, or no longer.
    void lendDrawingToPlayer();
    void takeDrawingFromPlayer();

    std::unique_ptr<GLLayerBitmap> m_screen;
    std::unique_ptr<coreplayer::GLRenderer> m_renderer;
    std::unique_ptr<coreplayer::GLRendererFrames> m_frames;
    // Lent to the player; its meshes go before the renderer that holds
    // their buffers.
    std::unique_ptr<coreplayer::GLRendererDrawing> m_drawing;
    std::unique_ptr<GLRendererTextureRenderer> m_textureRenderer;
    // Set while the renderer's own call changes the anti-aliasing level.
    bool m_rendererReconfiguring = false;
};

} // namespace vyr
