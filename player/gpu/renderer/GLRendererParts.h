#pragma once

// The draw half of the GL renderer as the frames and layers need it: the
// draw state forgotten at a target's start, the scratch solid fill drawn
// over a rectangle, and a texture's rectangle drawn into the current layer.

#include <cstdint>

#include "player/geom/Matrix.h"
#include "player/geom/SRect.h"

namespace coreplayer {

class GPUTextureSource;
struct ColorTransform;

class GLRendererParts {
public:
    virtual ~GLRendererParts() = default;

    // The attribute shadow, the current program and the blend state id
    // forget what they last sent.
    virtual void forgetDrawState() = 0;
    // The renderer's scratch solid fill over the rectangle mapped by the
    // matrix; false when the fill could not be prepared.
    virtual bool fillScratchRect(const SRECT& rect, const MATRIX& matrix) = 0;
    // The source's texels of the source rectangle drawn over the
    // destination rectangle of the current layer with the blend mode,
    // through the colour transform when one is given.
    virtual bool drawTextureRect(GPUTextureSource& source, const SRECT& sourceRect, const SRECT& destRect,
                                 int32_t blendMode, const ColorTransform* transform) = 0;
};

} // namespace coreplayer
