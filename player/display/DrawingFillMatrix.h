#pragma once

// Device matrices of a script drawing's bitmap fills: what the bitmap
// sampler steps through for each device pixel.

#include <cstdint>

#include "player/geom/Matrix.h"

namespace coreplayer {

class RColor;

// The fill's matrix (bitmap pixels to the drawing's twips), then a scale-9
// cell's matrix when given, then objectMatrix (the drawing to device units)
// and a scale of 1/factor (device units to pixels), inverted in doubles
// into the fill's 16.16 steps. A product that cannot be inverted is nudged
// instead of dropping the fill: a clamped fill without vertical scale gets
// a scale of 1, an unturned repeating fill 1e-6 for each missing scale.
// Nothing happens to a fill that is not a bitmap fill.
void setBitmapFillMatrix(RColor& fill, const MATRIX& objectMatrix, const MATRIX* cellMatrix, int32_t factor);

} // namespace coreplayer
