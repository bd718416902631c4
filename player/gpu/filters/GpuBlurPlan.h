#pragma once

// How a blur of some radius runs on the GPU: the image halved until each
// axis's radius is at most 4, then one separable pass per axis of at most
// nine fetches (pairs of taps merged into one linear fetch), then scaled
// back up. The blur and the shadow family share it.

#include <cstdint>

namespace coreplayer {

class GlProgramBase;
class ShaderSourceBase;

struct BlurAxis {
    // In device pixels of the input; 0 for no blur.
    float radius = 0.0f;
    int32_t steps = 0;
    // Input pixels per pixel of the downsampled image.
    float scale = 1.0f;
    int32_t taps = 0;
};

class GpuBlurPlan {
public:
    static constexpr int32_t kMaxTaps = 9;
    // The border kept around the image while it is blurred.
    static constexpr int32_t kBorder = 16;

    // blur: the filter's amount; scale: device pixels per filter unit;
    // size: the input's pixels along the axis.
    static BlurAxis planAxis(double blur, int32_t quality, float scale, int32_t size);
    // Fetches for a radius of the ratio in downsampled pixels.
    static int32_t tapCount(float ratio);
    // weights: taps / 2 + 1 values (the centre, then each pair); offsets:
    // taps / 2 pair offsets in downsampled pixels. Nothing below 3 taps.
    static void pairWeights(const BlurAxis& axis, int32_t quality, float* weights, float* offsets);
    static void emitSeparable(int32_t taps, ShaderSourceBase& builder);
    // texel: of the pass input along the axis.
    static void setSeparableUniforms(const BlurAxis& axis, int32_t quality, bool horizontal, float texel,
                                     GlProgramBase& program);
};

} // namespace coreplayer
