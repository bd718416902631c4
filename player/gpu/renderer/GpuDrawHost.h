#pragma once

// What the renderer's prepare and draw operations ask of the renderer that
// owns them: the layer being drawn into and how positions reach it, whether
// drawing is skipped or a mask is being written, the clears a layer defers
// until a draw needs them, and the textures of fills.

#include <cstdint>

#include "player/gpu/GlTableSource.h"

namespace coreplayer {

class GPUTextureSource;
class GpuGradientFill;
class GpuSolidFill;
class ProgramCache;
class RenderLayer;
struct ColorTransform;

class GpuDrawHost : public GlTableSource {
public:
    // Null outside a frame.
    virtual RenderLayer* currentLayer() = 0;
    // The target stores its rows bottom-up.
    virtual bool flipY() const = 0;
    // Positions arrive in pixels times this factor; the shift is its
    // base-2 logarithm.
    virtual int32_t superSampling() const = 0;
    virtual int32_t superSamplingShift() const = 0;

    // The display context's scissor is empty: nothing drawn could show.
    virtual bool scissorEmpty() const = 0;
    virtual bool skipDraw() const = 0;
    virtual void setSkipDraw(bool skip) = 0;
    virtual bool buildingMask() const = 0;
    // 0 none, 1 stencil clear, 2 stencil shape, 3 content.
    virtual int32_t stencilMode() const = 0;
    // The shader blends over the framebuffer's colour itself.
    virtual bool hasFramebufferFetch() const = 0;
    virtual int32_t glyphBlendMode() const = 0;

    // The fill masks and clears are drawn with.
    virtual GpuSolidFill& scratchSolidFill() = 0;
    // The current layer's clears that a draw must not come before.
    virtual void performPendingClears() = 0;
    virtual ProgramCache& programCache() = 0;

    // The ramp of a gradient under a transform (null: the identity).
    virtual GPUTextureSource* gradientTexture(const GpuGradientFill& fill, const ColorTransform* transform) = 0;
    virtual bool bindTexture(GPUTextureSource& source, int32_t unit, int32_t lod, int32_t filterMode) = 0;
    virtual uint32_t textureFlags(const GPUTextureSource& source) = 0;
};

} // namespace coreplayer
