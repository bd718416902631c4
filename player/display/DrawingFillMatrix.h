#pragma once

// Device matrices of a script drawing's gradient and bitmap fills: what the
// samplers step through for each device pixel.

#include <cstdint>

#include "player/geom/Matrix.h"

namespace coreplayer {

class CorePlayer;
class RColor;

// cellMatrix, when given, is a scale-9 cell's extra mapping: applied to the
// fill's matrix before objectMatrix, or after it in device units
// (cellAfter).

// The gradient square through objectMatrix and a scale of 1/factor to device
// pixels, both sides counted in 1/256 as for shape fills (a spreading
// gradient's own translation in 1/255), inverted into the fill's
// device-to-gradient matrix in fixed form. Nothing happens to a fill that
// is not a gradient fill.
void setGradientFillMatrix(RColor& fill, const MATRIX& objectMatrix, const MATRIX* cellMatrix, bool cellAfter, int32_t factor,
                           const CorePlayer* player);

// The fill's matrix (bitmap pixels to the drawing's twips), then objectMatrix
// (the drawing to device units) and a scale of 1/factor (device units to
// pixels), inverted in doubles
// into the fill's 16.16 steps. A product that cannot be inverted is nudged
// instead of dropping the fill: a clamped fill without vertical scale gets
// a scale of 1, an unturned repeating fill 1e-6 for each missing scale.
// Nothing happens to a fill that is not a bitmap fill.
void setBitmapFillMatrix(RColor& fill, const MATRIX& objectMatrix, const MATRIX* cellMatrix, bool cellAfter, int32_t factor);

// The same product for a shader fill, from device pixels to the places its
// program is given, without a grid's cells. A product that cannot be
// inverted gives the identity steps.
void setShaderFillMatrix(RColor& fill, const MATRIX& objectMatrix, int32_t factor);

} // namespace coreplayer
