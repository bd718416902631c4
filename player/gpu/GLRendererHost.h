#pragma once

// What the GL renderer asks of the display context it draws for: its GL
// context and table, the view's GPU lock, the screen's layer, the clears and
// scissor the context keeps in its binding cache, the anti-aliasing level of
// its targets, GL's errors, and what its platform object says the driver can
// do.

#include <cstdint>
#include <memory>

#include "player/geom/SRect.h"
#include "player/gpu/GlTableSource.h"

namespace coreplayer {

class CorePlayer;
class GLTextureTarget;
class RenderLayer;

class GLRendererHost : public GlTableSource {
public:
    // The platform object's answers, read once when the renderer is made.
    struct Capabilities {
        bool unpackRowLength = false;
        bool framebufferFetch = false;
        // Colour clears also clear the coverage buffer.
        bool coverageClear = false;
        // Another user may change GL's state between frames.
        bool sharedState = false;
        // Clips are stencil masks rather than scissors.
        bool stencilClipping = false;
        bool stencilBuffer = false;
        bool prefer16BitTextures = false;
        bool bgraTextures = false;
        // The screen may be cleared by the context itself.
        bool directClear = false;
        bool projectiveLookups = true;
        int32_t maxAntiAliasLevel = 0;
        int32_t vendor = 1;
        int32_t maxTextureSize = 0;
    };

    virtual Capabilities rendererCapabilities() = 0;
    virtual bool makeCurrent() = 0;
    // Held from a frame's start to its end; the reason is written into the
    // lock with no holder.
    virtual void lockGpu(int32_t reason) = 0;
    virtual void unlockGpu() = 0;
    // The layer of the bitmap the display list is drawn into; null without one.
    virtual RenderLayer* screenLayer() = 0;
    virtual void clearBuffers(bool clearDepth, bool clearStencil, int32_t stencilValue, float red, float green,
                              float blue, float alpha, float depthValue) = 0;
    // Null turns the scissor off.
    virtual void setScissor(const SRECT* rect) = 0;
    virtual void setScissorReference(int32_t width, int32_t height, bool flipped) = 0;
    virtual bool scissorEnabled() const = 0;
    virtual const SRECT& scissor() const = 0;
    // The current scissor holds no pixel: nothing drawn could be seen.
    virtual bool scissorEmpty() const = 0;
    // The display list's anti-aliasing factor for the context's targets.
    virtual void setAntiAliasLevel(int32_t factor) = 0;
    // The binding cache no longer trusts what it last sent.
    virtual void markStateDirty() = 0;
    // Reads every pending error; the last one, 0 for none.
    virtual uint32_t checkGLErrors() = 0;
    virtual CorePlayer* player() = 0;
    // A new off-screen framebuffer set for a pooled target; null when the
    // platform can make none.
    virtual std::unique_ptr<GLTextureTarget> makeTextureTarget() = 0;
};

} // namespace coreplayer
