#pragma once

// The halves of the GL renderer that it forwards to: the layer machine
// (layer stack, clears, clips, object masks, stencil fills, unique depth)
// and the draw half (draw state, scratch fills, textured rectangles). The
// renderer keeps frames, targets, pools and its resource lists itself.

#include <cstdint>

#include "player/geom/Matrix.h"
#include "player/geom/SRect.h"

namespace coreplayer {

class GPUTextureSource;
class RenderLayer;

class GLRendererParts {
public:
    virtual ~GLRendererParts() = default;

    // False, with nothing pushed, when the layer cannot be bound.
    virtual bool pushLayer(RenderLayer& layer) = 0;
    // Performs the colour clear still pending and binds the layer below.
    virtual void popLayer() = 0;
    virtual RenderLayer* currentLayer() const = 0;
    virtual int32_t layerCount() const = 0;

    // A scissor clip whatever the platform's clipping; the rectangle is in
    // the layer's unflipped rows.
    virtual void pushScissorClip(const SRECT& rect) = 0;
    virtual void requestDepthClear(bool belowFar) = 0;
    virtual void requestStencilClear(uint32_t bits) = 0;
    virtual void clear(uint32_t argb, const SRECT* rect) = 0;
    virtual void pushClip(const SRECT& rect) = 0;
    virtual void popClip() = 0;

    virtual void beginUniqueDepth() = 0;
    virtual void endUniqueDepth() = 0;
    virtual bool isBuildingMask() const = 0;
    virtual int32_t maskCount() const = 0;
    virtual void beginMask(const SRECT& bounds) = 0;
    // The mask's shape is also written in colour.
    virtual void setMaskColorWrite(bool write) = 0;
    virtual void endMaskShape() = 0;
    virtual void beginRectMask(const SRECT& rect, const MATRIX* matrix) = 0;
    virtual void endMask() = 0;
    virtual void beginStencilClear(int32_t fillRule) = 0;
    virtual void beginStencilShape() = 0;
    virtual void beginStencilContent() = 0;
    virtual void endStencil() = 0;
    virtual int32_t stencilMode() const = 0;
    virtual bool stencilEvenOdd() const = 0;
    virtual bool uniqueDepthActive() const = 0;

    // The attribute shadow, the current program and the blend state id
    // forget what they last sent.
    virtual void forgetDrawState() = 0;
    // Each rectangle (pixels) filled with the colour through the scratch
    // solid fill, scaled by the super-sampling factor; false when the fill
    // could not be prepared.
    virtual bool fillScratchRects(uint32_t argb, const SRECT* rects, int32_t count) = 0;
    // The source's texels of the source rectangle drawn over the
    // destination rectangle of the current layer with the blend mode.
    virtual bool drawTextureRect(GPUTextureSource& source, const SRECT& sourceRect, const SRECT& destRect,
                                 int32_t blendMode) = 0;
};

} // namespace coreplayer
