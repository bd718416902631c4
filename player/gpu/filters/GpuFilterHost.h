#pragma once

// What the GPU filters ask of the renderer that runs them: GL, the
// direction of its rows, its three filter targets, the programs of the
// passes, blending, and the target on top of its stack.

#include <cstdint>
#include <memory>

#include "host/eagl/GlApi.h"

namespace coreplayer {

class BitmapDataCore;
class FilterProgramCache;
class GLTextureHost;
class IGPURenderInterface;
class OffscreenTarget;
class RenderLayer;
class ShaderSourceBase;
struct GradientRampRecord;

class GpuFilterHost {
public:
    // The renderer's filter targets: passes marked for it draw into the
    // scratch one; the others draw into the next of the pair, which then
    // becomes the current one.
    enum FilterTarget : int32_t { kScratch = 0, kCurrent = 1, kNext = 2 };

    virtual ~GpuFilterHost() = default;

    virtual const host::GlApi& gl() = 0;
    virtual GLTextureHost& textureHost() = 0;
    // What texture sources are bound for; null for none.
    virtual IGPURenderInterface* renderer() = 0;
    virtual bool flipY() const = 0;
    // Null when the target cannot be had.
    virtual OffscreenTarget* filterTarget(FilterTarget which) = 0;
    virtual void swapFilterTargets() = 0;
    virtual FilterProgramCache& filterPrograms() = 0;
    virtual std::unique_ptr<ShaderSourceBase> makeShaderSource() = 0;

    // The target, sized already, made the one drawn into; false when it
    // cannot be bound. endFilterTarget resolves it and makes the target
    // below current again.
    virtual bool beginFilterTarget(OffscreenTarget& target) = 0;
    virtual void endFilterTarget(OffscreenTarget& target) = 0;
    // The target a last pass draws into, bound with its pending clears
    // done; null when there is none.
    virtual RenderLayer* drawingTarget() = 0;
    // GL's scissor, viewport and masks as the drawing target wants them.
    virtual void restoreTargetState() = 0;
    // The blend mode's factors, or none (0).
    virtual void setBlendMode(int32_t mode) = 0;
    // The current program, vertex arrays and blending were changed
    // behind the renderer's back.
    virtual void forgetDrawState() = 0;
    // The gradient's ramp on the unit, sampled linearly and clamped at its
    // ends; false when it cannot be made.
    virtual bool bindGradientRamp(const GradientRampRecord& ramp, int32_t unit) = 0;
    // The map's pixels on the unit, sampled nearest; false without pixels.
    virtual bool bindDisplacementMap(BitmapDataCore& map, int32_t unit) = 0;
    // Whether the map's texture holds red and blue exchanged.
    virtual bool displacementMapSwapped(const BitmapDataCore& map) const = 0;
    virtual void unbindTexture(int32_t unit) = 0;
};

} // namespace coreplayer
