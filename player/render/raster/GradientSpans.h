#pragma once

// The gradient span generators: a run of colours for pixels x0 .. x1 - 1 of
// the painting context's current row, from the fill's device-to-gradient
// matrix, stepped along the row. The byte generators read the byte ramp by
// index; the float ones interpolate the float ramp and dither.

#include <cstdint>

#include "player/geom/SPoint.h"
#include "player/render/bitmap/WidePixel.h"

namespace coreplayer {

class RColor;
struct GradientFill;

void linearGradientSpan(RColor& fill, int32_t x0, int32_t x1, WidePixel* out);
// Ignores the spread: indices stop at 255.
void radialGradientSpan(RColor& fill, int32_t x0, int32_t x1, WidePixel* out);
void focalGradientSpan(RColor& fill, int32_t x0, int32_t x1, WidePixel* out);
void linearGradientSpanFloat(RColor& fill, int32_t x0, int32_t x1, WidePixel* out);
// Radial and focal fills alike.
void radialGradientSpanFloat(RColor& fill, int32_t x0, int32_t x1, WidePixel* out);

// A ramp index from a position t in ramp steps, by the spread bits of the
// mode: reflect mirrors every other period, repeat wraps, pad clamps to
// 0..256.
int32_t spreadGradientIndex(int32_t t, uint8_t mode);
// A position in ramp units brought into 0..1 by the spread bits.
double gradientSpreadFloat(uint8_t mode, double s);
// The ordered dither added before a float channel is truncated, 0..63/64.
float gradientDither(int32_t x, int32_t y);

// Pixel (x, y) in gradient space, where the standard square spans
// -2^22..2^22.
SPOINT gradientPoint(const GradientFill& record, int32_t x, int32_t y);
// The focal point of a focal fill in circle radii, limited to -250/256 ..
// 250/256; 0 for other fills.
double gradientFocus(const GradientFill& record);
// A radial or focal fill's position at a gradient point, in circle radii
// from the focal point.
double focalRampPosition(const GradientFill& record, SPOINT g);
// The float ramp read at a spread position 0..1 between two entries, with
// the dither added before each channel is truncated.
WidePixel floatRampPixel(const float* ramp, double s, float dither);

} // namespace coreplayer
