#pragma once

// The colour ramps of gradient fills: 257 premultiplied colours per gradient,
// as bytes for the span generators below factor 8 and as floats for the
// dithered ones above, and the linear-light conversions that the software
// and GPU ramps share.

#include <cstdint>

namespace coreplayer {

struct GradientRecord;
struct GradientStops;

inline constexpr int32_t kGradientRampSize = 257;

// One colour byte between the sRGB curve and linear light, truncated.
uint8_t srgbToLinear(uint8_t value);
uint8_t linearToSrgb(uint8_t value);
// The same curve on a channel of 0..255 that is not rounded.
float linearToSrgbFloat(float value);

// Alphas are percentages; colours 0xRRGGBB.
void buildGradientStops(GradientStops& stops, int32_t count, const uint8_t* ratios, const uint32_t* colors,
                        const float* alphas);
// 257 0xAARRGGBB words; mode bits 0-1 select linear-RGB interpolation when 1.
void buildGradientRamp(const GradientStops& stops, uint32_t* ramp, uint8_t mode);
// 257 entries of red, green, blue and alpha.
void buildGradientRampFloat(const GradientStops& stops, float* ramp, uint8_t mode);
// The ramp cache's builder: the record's stops and mode.
void buildGradientRampFromRecord(const GradientRecord& record, uint32_t* ramp);

} // namespace coreplayer
