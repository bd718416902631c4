#pragma once

// A target the renderer draws into off the screen, for a layer pushed over
// an object, a filter pass or a texture being filled: a framebuffer set
// ending on a texture of its own, which the renderer then samples. Targets
// are pooled by kind and sized again for each use.

#include <cstdint>
#include <memory>

#include "player/gpu/GLTextureTarget.h"
#include "player/gpu/renderer/GLTexture.h"
#include "player/gpu/renderer/RenderLayer.h"
#include "player/render/bitmap/GPUTextureSource.h"

namespace coreplayer {

class GLTextureHost;

class OffscreenTarget final : public RenderLayer, public GPUTextureSource {
public:
    // The texture has transparency.
    static constexpr uint32_t kTextureFlags = 0x4;

    // poolKind: the renderer's pool the target returns to.
    OffscreenTarget(GLTextureHost& host, std::unique_ptr<GLTextureTarget> target, int32_t poolKind);
    ~OffscreenTarget() override;
    OffscreenTarget(const OffscreenTarget&) = delete;
    OffscreenTarget& operator=(const OffscreenTarget&) = delete;

    // The set draws at the size the renderer gave it; attach makes the
    // texture that size. False when the set or its texture cannot be had.
    bool attach(int32_t kind) override;
    // The set draws into a texture made elsewhere rather than its own
    // until detached; false when the texture has no storage.
    bool attachTexture(const GLTexture& texture);
    void detachTexture();
    // The set becomes GL's framebuffer, drawing limited to the top clip.
    bool bindAsTarget();
    // Drawing ended: the set resolves the top clip into the texture.
    bool endDraw();
    bool bind() override { return bindAsTarget(); }
    bool finish() override { return endDraw(); }
    int32_t width() const override { return framebufferWidth(); }
    int32_t height() const override { return framebufferHeight(); }
    int32_t framebufferWidth() const { return m_target->width(); }
    int32_t framebufferHeight() const { return m_target->height(); }

    bool bindTexture(IGPURenderInterface* renderer, int32_t unit, int32_t lod, int32_t filterMode) override;
    void unbindTexture(IGPURenderInterface* renderer, int32_t unit) override;
    void releaseTexture(IGPURenderInterface* renderer, bool keep) override;
    int32_t textureWidth() const override { return m_texture.width(); }
    int32_t textureHeight() const override { return m_texture.height(); }
    uint32_t textureFlags(IGPURenderInterface*) const override { return kTextureFlags; }

    GLTextureTarget& framebufferTarget() const { return *m_target; }
    const GLTexture& texture() const { return m_texture; }
    int32_t poolKind() const { return m_poolKind; }

private:
    GLTextureHost& m_host;
    std::unique_ptr<GLTextureTarget> m_target;
    GLTexture m_texture;
    int32_t m_poolKind;
    bool m_drawsElsewhere = false;
};

} // namespace coreplayer
