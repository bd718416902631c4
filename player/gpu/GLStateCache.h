#pragma once

// What a render surface asks of the GL state its owner keeps: framebuffer
// bindings that go through the owner's cache, the viewport and scissor, and
// notice that the surface changed GL state behind the cache.

#include <cstdint>

#include "player/geom/SRect.h"

namespace coreplayer {

class GLStateCache {
public:
    virtual ~GLStateCache() = default;
    virtual void bindFramebuffer(uint32_t name) = 0;
    // The framebuffer is deleted: a cached binding of it is stale.
    virtual void forgetFramebuffer(uint32_t name) = 0;
    // Viewport and scissor to the rectangle, in pixels.
    virtual void setViewportAndScissor(const SRECT& rect) = 0;
    // The scissor alone, in pixels of the viewport's scale; null turns the
    // scissor test off.
    virtual void setScissor(const SRECT* rect) = 0;
    // GL state changed without the cache: nothing cached holds.
    virtual void markDirty() = 0;
};

} // namespace coreplayer
