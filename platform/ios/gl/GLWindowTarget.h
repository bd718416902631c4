/*
 * Forwards the screen target's calls to one render surface held by value, so sizing, binding,
 * attaching, resolving and releasing all act on the same state.
 */
#pragma once

// The screen's framebuffer set on the phone: a render surface that ends on
// the window's renderbuffer.

#include <cstdint>

#include "platform/ios/GLDisplayPlatform.h"
#include "player/gpu/GLRenderSurface.h"

namespace vyr {

class GLWindowTarget : public GLScreenTarget {
public:
    GLWindowTarget(coreplayer::GLPlatform& platform, coreplayer::GLStateCache& state);

    void setSize(int32_t width, int32_t height) override { m_surface.setWindowSize(width, height); }
    bool bind(const coreplayer::SRECT* viewport, bool setViewport) override
    {
        return m_surface.bindForDrawing(viewport, setViewport);
    }
    bool attachWindowRenderbuffer(uint32_t renderbuffer, bool force) override
    {
        return m_surface.attachWindowRenderbuffer(renderbuffer, force);
    }
    void setResolveToDefault(bool dirty) override { m_surface.setResolveToDefault(dirty); }
    // In direct mode the level is dropped to 0 whatever was asked; the surface is plain only when
    // the resulting level is 0 and no depth and stencil are wanted, so direct mode with level 2
    // can still be plain.
    void configure(bool directMode, int32_t level, bool depthAndStencil) override;
    void releaseObjects() override { m_surface.releaseGLObjects(); }
    bool resolveToDrawable() override;

    coreplayer::GLRenderSurface& surface() { return m_surface; }

private:
    coreplayer::GLRenderSurface m_surface;
};

} // namespace vyr
