#pragma once

// A matrix in the float form, as content scaled or turned at run time holds
// it, without a translation.

#include "player/geom/Matrix.h"

namespace coreplayer::test {

inline MATRIX floatMatrix(float a, float b, float c, float d)
{
    MATRIX m;
    m.form = MATRIX::kFloat;
    m.setFloats(a, b, c, d);
    return m;
}

} // namespace coreplayer::test
