/*
 * Copies a MATRIX into a flat record, scaling a to d by 65536 only when the matrix holds them in
 * the other form, and inverts the float record in place; the translation passes through unscaled.
 */
#include "player/gpu/renderer/MatrixForms.h"

#include "player/geom/Matrix.h"

namespace coreplayer {

namespace {

constexpr float kFixedOne = 65536.0f;

int32_t toFixed(float value)
{
    return int32_t(value * kFixedOne);
}

} // namespace

MatrixFixedRecord toFixedRecord(const MATRIX& matrix)
{
    if (!matrix.isFloat())
        return {matrix.a, matrix.b, matrix.c, matrix.d, matrix.tx, matrix.ty};
    return {toFixed(matrix.fa()), toFixed(matrix.fb()), toFixed(matrix.fc()), toFixed(matrix.fd()), matrix.tx,
            matrix.ty};
}

MatrixFloatRecord toFloatRecord(const MATRIX& matrix)
{
    if (matrix.isFloat())
        return {matrix.fa(), matrix.fb(), matrix.fc(), matrix.fd(), float(matrix.tx), float(matrix.ty)};
    return {matrix.a / kFixedOne, matrix.b / kFixedOne, matrix.c / kFixedOne, matrix.d / kFixedOne,
            float(matrix.tx), float(matrix.ty)};
}

void invertFloatRecord(MatrixFloatRecord& r)
{
    if (r.b != 0 || r.c != 0) {
        const float det = r.a * r.d - r.b * r.c;
        if (det != 0) {
            const float e = 1 / det;
            // The braced value is complete before r is assigned, so each term still reads the old
            // fields.
            r = {r.d * e, -r.b * e, -r.c * e, r.a * e, -e * (r.d * r.tx - r.c * r.ty), -e * (r.a * r.ty - r.b * r.tx)};
            return;
        }
    } else if (r.a != 0 && r.d != 0) {
        // With a = 2, d = 4 and tx = 10 this gives a = 0.5, d = 0.25 and tx = -5.
        r = {1 / r.a, 0, 0, 1 / r.d, -r.tx / r.a, -r.ty / r.d};
        return;
    }
    r = {1, 0, 0, 1, 0, 0};
}

} // namespace coreplayer
