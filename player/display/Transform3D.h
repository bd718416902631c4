#pragma once

// A display object's transform in depth, which it has from its first write
// of z, a rotation about x or y, scaleZ or a Matrix3D on: the matrix (its
// translation in twips) and the rotations (degrees) and scales it
// decomposes into, kept while valid so that reading a property and writing
// it back changes nothing. Rotations rebuild as x, then y, then z, then the
// scales act first: scale × Rx × Ry × Rz × translation.

#include <cstdint>

#include "player/geom/Matrix.h"
#include "player/geom/Matrix4x4.h"

namespace coreplayer {

class Transform3D {
public:
    enum Axis : int32_t { kX = 0, kY = 1, kZ = 2 };
    // A written scale closer to 0 than this becomes it, so that the matrix
    // keeps an inverse.
    static constexpr double kSmallestScale = 1.175494351e-36;

    // The flat matrix widened, z scaled by 1.
    explicit Transform3D(const MATRIX& flat);

    const Matrix4x4& matrix() const { return m_matrix; }
    // A matrix from outside: the decomposition is made again when read.
    void setMatrix(const Matrix4x4& matrix);

    // Pixels; a NaN writes 0.
    double translation(Axis axis) const;
    void setTranslation(Axis axis, double pixels);
    // Degrees, 0 for a matrix that cannot be decomposed.
    double rotation(Axis axis);
    void setRotation(Axis axis, double degrees);
    // 1 for a matrix that cannot be decomposed. A NaN writes 0.
    double scale(Axis axis);
    void setScale(Axis axis, double value);

    // The plane part as the display's 2-D matrix (float form): what draws
    // the object flat.
    MATRIX flatMatrix() const;

private:
    void ensureDecomposed();
    void rebuild();

    Matrix4x4 m_matrix;
    double m_rotation[3] = {0, 0, 0};
    double m_scale[3] = {1, 1, 1};
    bool m_decompositionValid = false;
};

} // namespace coreplayer
