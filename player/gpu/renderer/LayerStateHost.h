#pragma once

// What the layer state machine asks of the renderer and its display
// context: the context's table, the flags the renderer's prepares keep,
// the platform's clear and clip choices, the display context's scissor and
// its reference size, and a solid fill of a rectangle for the masks that
// cannot be scissors.

#include <cstdint>

#include "player/geom/Matrix.h"
#include "player/geom/SRect.h"
#include "player/gpu/GlTableSource.h"

namespace coreplayer {

class LayerStateHost : public GlTableSource {
public:
    // The display context's scissor is empty, so nothing could show.
    virtual bool skipDraw() const = 0;
    // The current target stores its rows bottom-up.
    virtual bool flipY() const = 0;
    // Positions arrive in pixels times this factor.
    virtual int32_t superSampling() const = 0;
    // The display list's anti-aliasing factor, which transformed mask
    // bounds are divided by.
    virtual int32_t antiAliasFactor() const = 0;
    // The platform clips with stencil masks instead of the scissor.
    virtual bool stencilClipping() const = 0;
    // Colour clears also clear the platform's coverage buffer.
    virtual bool hasCoverageClear() const = 0;

    // The display context's scissor, null when none is set.
    virtual const SRECT* scissor() const = 0;
    // rect null: no scissor.
    virtual void setScissor(const SRECT* rect) = 0;
    virtual void setScissorReference(int32_t width, int32_t height, bool enabled) = 0;
    // The GL state every layer starts from (program, blend, buffers).
    virtual void resetState() = 0;
    // Fills rect, mapped by matrix to positions, with the scratch solid
    // fill (while a mask is built, only the stencil takes it); false when
    // the fill could not be prepared.
    virtual bool fillScratchRect(const SRECT& rect, const MATRIX& matrix) = 0;
};

} // namespace coreplayer
