#pragma once

// The screen bitmap of the gpu render mode and any bitmap the renderer
// draws into as it draws into the screen: a texture bitmap that is also a
// layer of the renderer's stack, bound through the display context's pooled
// targets with the scissor of its top clip. Its layer size is the bitmap's
// guarded size, so a stray write to it stops the process before a draw or
// a read reaches past the texture.

#include <cstdint>

#include "platform/ios/GLRenderTextureBitmap.h"
#include "player/gpu/renderer/RenderLayer.h"

namespace vyr {

class GLLayerBitmap final : public GLRenderTextureBitmap, public coreplayer::RenderLayer {
public:
    // Creation flag: the display context clears the bitmap itself at a
    // frame's start.
    static constexpr uint32_t kClearsDirectly = 0x800;

    GLLayerBitmap(TVgc::SpinLock& lock, GLDisplayContext& context, int32_t width, int32_t height, uint32_t flags);

    // kind: the sample kind, the pool kind of the target drawn through.
    bool attach(int32_t kind) override;
    bool bind() override;
    // The target resolves into the texture and goes back to the pool.
    bool finish() override;
    int32_t width() const override { return GLRenderTextureBitmap::width(); }
    int32_t height() const override { return GLRenderTextureBitmap::height(); }
    bool clearsDirectly() const override { return (flags() & kClearsDirectly) != 0; }
    bool drawsIntoDrawable() const override { return bindsScreenFramebuffer(); }
    coreplayer::RenderLayer* renderLayer() override { return this; }
};

} // namespace vyr
