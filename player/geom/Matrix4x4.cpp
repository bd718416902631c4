#include "player/geom/Matrix4x4.h"

#include <cmath>

#include "player/geom/Matrix.h"

namespace coreplayer {

void Matrix4x4::fromMATRIX(Matrix4x4& out, const MATRIX& matrix, float zScale)
{
    constexpr float kFixedOne = 1.0f / 65536;
    float a, b, c, d;
    if (matrix.form == MATRIX::kFloat) {
        a = matrix.fa();
        b = matrix.fb();
        c = matrix.fc();
        d = matrix.fd();
    } else if (matrix.form == MATRIX::kFixed || matrix.form == MATRIX::kFixedInverting) {
        a = float(matrix.a) * kFixedOne;
        b = float(matrix.b) * kFixedOne;
        c = float(matrix.c) * kFixedOne;
        d = float(matrix.d) * kFixedOne;
    } else {
        return;
    }
    out.m = {a, b, 0, 0, c, d, 0, 0, 0, 0, zScale, 0, float(matrix.tx), float(matrix.ty), 0, 1};
}

void Matrix4x4::multiply(Matrix4x4& out, const Matrix4x4& a, const Matrix4x4& b)
{
    std::array<float, 16> r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            r[4 * i + j] = ((a.m[4 * i] * b.m[j] + a.m[4 * i + 1] * b.m[4 + j]) + a.m[4 * i + 2] * b.m[8 + j])
                + a.m[4 * i + 3] * b.m[12 + j];
        }
    }
    out.m = r;
}

float Matrix4x4::perspective(Matrix4x4& m, bool replace, float halfWidth, float halfHeight, double fieldOfView)
{
    const float cot = static_cast<float>(std::cos(fieldOfView / 2) / std::sin(fieldOfView / 2));
    Matrix4x4 built;
    built.m = {cot, 0, 0, 0, 0, cot * (halfWidth / halfHeight), 0, 0, 0, 0, 1, 1, 0, 0, 0, 0};
    if (replace)
        m = built;
    else
        multiply(m, m, built);
    return cot * halfWidth;
}

} // namespace coreplayer
