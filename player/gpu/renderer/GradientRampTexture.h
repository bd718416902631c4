#pragma once

// The colours of a GPU gradient ramp: 256 premultiplied RGBA texels of one
// gradient under one colour transform, which the renderer uploads as a
// 256 x 1 texture and samples in its fragment programs.

#include <cstdint>

namespace coreplayer {

struct ColorTransform;
class GpuGradientFill;

inline constexpr int32_t kGradientTextureWidth = 256;

// What of a gradient fill its ramp is made from, kept by the ramp's entry
// so that it outlives the fill. Spread and focal point are left out: they
// are applied when drawing, so gradients differing only there share a ramp.
struct GradientRampRecord {
    static constexpr int32_t kMaxStops = 16;

    static GradientRampRecord of(const GpuGradientFill& fill);
    bool sameRamp(const GradientRampRecord& other) const;

    int32_t kind = 0;
    // 1 interpolates in linear light.
    int32_t interpolation = 0;
    int32_t count = 0;
    uint8_t ratios[kMaxStops] = {};
    uint32_t colors[kMaxStops] = {};
    uint32_t hash = 0;
};

// rgba receives 1024 bytes: red, green, blue, alpha per texel.
void buildGradientRampTexture(const GradientRampRecord& gradient, const ColorTransform& transform, uint8_t* rgba);

} // namespace coreplayer
