#pragma once

// Matrices in the float form, as content scaled or turned at run time holds
// them.

#include "player/geom/Matrix.h"

namespace coreplayer::test {

inline MATRIX floatMatrix(float a, float b, float c, float d)
{
    MATRIX m;
    m.form = MATRIX::kFloat;
    m.setFloats(a, b, c, d);
    return m;
}

// Scaled evenly by `scale` and placed at (tx, ty) twips.
inline MATRIX placedMatrix(float scale, int32_t tx, int32_t ty)
{
    MATRIX m = floatMatrix(scale, 0, 0, scale);
    m.tx = tx;
    m.ty = ty;
    return m;
}

} // namespace coreplayer::test
