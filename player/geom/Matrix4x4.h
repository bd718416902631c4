#pragma once

// A three-dimensional transform of 16 floats, element 4r + c. Points are row
// vectors multiplied on the left, so elements 12 to 14 hold the translation
// and in a product a × b the matrix a acts first.

#include <array>

namespace coreplayer {

struct MATRIX;

struct Matrix4x4 {
    std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    // a, b, c, d of the two-dimensional matrix in the upper corner, z scaled
    // by zScale, the translation in twips; a matrix of an unknown form
    // leaves out as it was.
    static void fromMATRIX(Matrix4x4& out, const MATRIX& matrix, float zScale = 1);
    // out = a × b; out may be either operand.
    static void multiply(Matrix4x4& out, const Matrix4x4& a, const Matrix4x4& b);
    // The perspective of a field of view (radians) over a half size: put in
    // place of m (replace) or after it. Answers the focal length in the
    // units of the half width.
    static float perspective(Matrix4x4& m, bool replace, float halfWidth, float halfHeight, double fieldOfView);
};

} // namespace coreplayer
