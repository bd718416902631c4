#pragma once

// The frame operations of the GPU renderer of a view, as the display list's
// render pass calls them: a calculation pass, then one render with one
// frame that takes every rectangle to paint, the outline drawing of the
// pass's overlays and of the pictures under the tree, and the release of
// the resources the frame let go. The GL renderer's frames serve it; tests
// record the calls.

#include <cstdint>

#include "player/geom/SRect.h"
#include "player/gpu/planes/IVideoPlane.h"

namespace coreplayer {

class PlatformBitmap;
class SBitmapCore;

class GpuRenderer {
public:
    virtual ~GpuRenderer() = default;

    // The renderer's drawing context becomes current, as the view needs it
    // before input reaches the stage and before its display context goes.
    virtual void makeCurrent() = 0;
    // Before the dirty walk of a frame.
    virtual void beginCalculation() = 0;
    // A render starts; endRender closes it whatever happened in between.
    virtual void beginRender() = 0;
    virtual void endRender(PlatformBitmap* surface) = 0;
    // Device units per pixel from now on.
    virtual void setAntialiasFactor(int32_t factor) = 0;
    // The frame paints every rectangle (pixels) of the surface over the
    // background: an opaque colour (0xFFRRGGBB), or 0 for a transparent
    // stage; false refuses the frame.
    virtual bool beginFrame(PlatformBitmap* surface, const SRECT* rects, int32_t count, uint32_t background) = 0;
    // The outline of a device rectangle drawn inside it, lineWidth wide.
    virtual void drawRectOutline(const SRECT& rect, uint32_t argb, int32_t lineWidth) = 0;
    // A picture under the tree, drawn before it: the source part of the
    // bitmap (its pixels) onto the destination (the frame's pixels); false
    // when it could not be drawn.
    virtual bool drawPicture(SBitmapCore& picture, const SRECT& source, const SRECT& destination) = 0;
    // After the frame: what it queued for release goes.
    virtual void releaseQueuedResources() = 0;
    // After a memory warning: what the renderer keeps between frames is made
    // again as it is next needed.
    virtual void refresh() = 0;
    // The index-th colour-space index stage video can show through the
    // renderer; false past the last. The video programs convert the
    // planes' eight.
    virtual bool videoColorSpace(int32_t index, int32_t* type) const { return IVideoPlane::colorSpaceCode(index, type); }
};

} // namespace coreplayer
