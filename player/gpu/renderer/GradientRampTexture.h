#pragma once

// The colours of a GPU gradient ramp: 256 premultiplied RGBA texels of one
// gradient under one colour transform, which the renderer uploads as a
// 256 x 1 texture and samples in its fragment programs.

#include <cstdint>

namespace coreplayer {

struct ColorTransform;
struct GpuFill;

inline constexpr int32_t kGradientTextureWidth = 256;

// rgba receives 1024 bytes: red, green, blue, alpha per texel. A null
// transform leaves the stops as they are.
void buildGradientRampTexture(const GpuFill& gradient, const ColorTransform* transform, uint8_t* rgba);

} // namespace coreplayer
