#pragma once

// Matrices composed in floating point rather than in MATRIX's own rounding.
// Shape fills and drawing fills compose the fill's matrix, the object's
// matrix and the scale to device pixels, and some of them invert the
// product in plain floats or doubles; a dragged node maps pointer positions
// through its parents and the stage in doubles. AffineMatrix holds such a
// product at the precision its caller picks.

#include <cstdint>

#include "player/geom/Matrix.h"

namespace coreplayer {

class CorePlayer;

template <typename T>
struct AffineMatrix {
    T a, b, c, d, tx, ty;

    static AffineMatrix of(const MATRIX& m)
    {
        return AffineMatrix{static_cast<T>(MATRIX::getA(m)), static_cast<T>(MATRIX::getB(m)),
                            static_cast<T>(MATRIX::getC(m)), static_cast<T>(MATRIX::getD(m)),
                            static_cast<T>(m.tx),            static_cast<T>(m.ty)};
    }

    // m1 first, then m2.
    static AffineMatrix concat(const AffineMatrix& m1, const AffineMatrix& m2)
    {
        return AffineMatrix{m1.a * m2.a + m1.b * m2.c,           m1.a * m2.b + m1.b * m2.d,
                            m1.c * m2.a + m1.d * m2.c,           m1.c * m2.b + m1.d * m2.d,
                            m1.tx * m2.a + m1.ty * m2.c + m2.tx, m1.tx * m2.b + m1.ty * m2.d + m2.ty};
    }

    // Every entry times k: the matrix followed by a uniform scale, without
    // the zero terms a concat with the scale would add.
    AffineMatrix scaledBy(T k) const { return AffineMatrix{a * k, b * k, c * k, d * k, tx * k, ty * k}; }

    bool singular() const { return a * d - b * c == 0; }

    // A singular matrix inverts to the identity.
    AffineMatrix inverted() const
    {
        const T det = a * d - b * c;
        if (det == 0)
            return AffineMatrix{1, 0, 0, 1, 0, 0};
        const T ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        return AffineMatrix{ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
    }
};

// m followed by a scale of 1/factor (device units to pixels), the scale made
// in the player's matrix form; m itself at a factor of 1.
MATRIX scaledToPixels(const MATRIX& m, int32_t factor, const CorePlayer* player);

// The translation times n, wrapping at 32 bits as the fixed-point products
// that follow expect: fill translations are carried in 1/256 or 1/255.
void scaleTranslation(MATRIX& m, int32_t times);

} // namespace coreplayer
