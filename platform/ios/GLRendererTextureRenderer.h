#pragma once

// The gpu render mode's renderer drawing the fills and scrolls of the
// textures it draws into. Its frames draw on the screen's layer, so a
// bitmap is pushed as a layer of its own over whatever the renderer is
// drawing, under the view's GPU lock as a frame is, and popped again; a
// bitmap that is the renderer's current layer already is drawn into as it
// stands.

#include <cstdint>

#include "platform/ios/GLTextureRenderer.h"

namespace coreplayer {
class GLRenderer;
class RenderLayer;
} // namespace coreplayer

namespace vyr {

class GLRendererTextureRenderer final : public GLTextureRenderer {
public:
    explicit GLRendererTextureRenderer(coreplayer::GLRenderer& renderer) : m_renderer(renderer) {}

    void fillRect(GLRenderTextureBitmap& bitmap, const coreplayer::SRECT& rect, uint32_t colour) override;
    void clear(GLRenderTextureBitmap& bitmap, uint32_t colour) override;
    bool drawTexture(GLRenderTextureBitmap& bitmap, const coreplayer::SRECT& destination,
                     coreplayer::GPUTextureSource& texture, int32_t translateX, int32_t translateY) override;

private:
    // Runs draw with the bitmap as the renderer's current layer; draw's
    // answer, false when the bitmap could not be bound.
    template <typename Draw>
    bool drawOn(GLRenderTextureBitmap& bitmap, const Draw& draw);
    template <typename Draw>
    bool drawOnPushed(coreplayer::RenderLayer& layer, const Draw& draw);

    coreplayer::GLRenderer& m_renderer;
};

} // namespace vyr
