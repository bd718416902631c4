#pragma once

// An off-screen framebuffer set that draws into a texture made elsewhere:
// the display context keeps a pool of them for the bitmaps the GPU draws
// into. Each setting marks the set to be built again when it changes.

#include <cstdint>

#include "player/geom/SRect.h"

namespace coreplayer {

class GLTextureTarget {
public:
    // Pool kinds: kind 1 is built without anti-aliasing whatever its level.
    static constexpr int32_t kPlainKind = 1;

    virtual ~GLTextureTarget() = default;

    virtual void setSize(int32_t width, int32_t height) = 0;
    virtual void setKind(int32_t kind) = 0;
    virtual void setAntiAliasLevel(int32_t level) = 0;
    virtual void setDepthAndStencil(bool wanted) = 0;
    // Draws into the texture of that size from the next bind; flag is the
    // texture-kind flags of the object.
    virtual void setTexture(uint32_t texture, int32_t width, int32_t height, int32_t flag) = 0;
    // Builds what changed and binds the set through the display context's
    // binding cache, setting the viewport (the rectangle, or the whole
    // target) when asked; false when it cannot be built.
    virtual bool bind(const SRECT* viewport, bool setViewport) = 0;
    // Limits drawing on the bound set to the rectangle of the target's
    // pixels, whatever scale the set draws at.
    virtual void setScissor(const SRECT& rect) = 0;
    // The end of drawing: resolves the rectangle, the whole target without
    // one, into the texture; false when nothing was built to resolve.
    virtual bool resolve(const SRECT* rect) = 0;
    virtual void detachTexture() = 0;

    virtual int32_t width() const = 0;
    virtual int32_t height() const = 0;
    virtual int32_t kind() const = 0;
};

} // namespace coreplayer
