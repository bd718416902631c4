/*
 * Builds, combines, inverts, decomposes and applies 4 × 4 float matrices stored row by row for row
 * vectors: a point stands to the left of the matrix, and elements 12 to 14 hold the translation. A
 * product a × b therefore applies a first and b second. Most builders hand their elements to
 * setOrAppend, which replaces the matrix or adds the new step after it, while the prepend methods
 * put a step before it. The Euler, skew, pointing and scale-check methods all rest on decompose,
 * whereas interpolate works through quaternions. No state is shared between calls, and invert and
 * pointAt leave the matrix untouched when they return false.
 */
#include "player/geom/Matrix4x4.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "player/geom/Matrix.h"

namespace coreplayer {

namespace {

// A scale this close to 1 is recorded as exactly 1, so that a matrix built
// from whole scales decomposes into them.
constexpr float kUnitScaleTolerance = 0.001f;
// A rotation whose determinant is this close to -1 is a reflection.
constexpr float kReflectionTolerance = 0.00001f;
// Below this, a cosine or a scale counts as zero.
constexpr double kVanishing = 0.00001;
// Below this distance from 1 slerp interpolates linearly: the angle is too
// small to divide by its sine.
constexpr double kSlerpLinearLimit = 0.01;

float dot4(const float* a, const float* b) { return ((a[0] * b[0] + a[1] * b[1]) + a[2] * b[2]) + a[3] * b[3]; }

// The length of the first three components, 0 when their squares sum to
// nothing or less. Squared in double: the squares of the smallest scales a
// display object may have underflow a float.
double length3(const float* v)
{
    const double x = v[0], y = v[1], z = v[2];
    const double sum = (x * x + y * y) + z * z;
    return sum <= 0 ? 0.0 : std::sqrt(sum);
}

// Divides in double: the reciprocal of a tiny length overflows a float.
void divideRow(float* row, double length)
{
    for (int32_t i = 0; i < 4; ++i)
        row[i] = static_cast<float>(row[i] / length);
}

void scaleRow(float* row, float s)
{
    for (int32_t i = 0; i < 4; ++i)
        row[i] *= s;
}

// The determinant of the upper 3 × 3 block, in double so that a block of
// tiny but whole scales is not taken for a singular one.
double upperDeterminant(const Matrix4x4::Elements& e)
{
    // Three scales of 1e-16 multiply to 1e-48, which a float would round to zero and a double
    // still holds, so decompose accepts such a block.
    const double m[11] = {e[0], e[1], e[2], e[3], e[4], e[5], e[6], e[7], e[8], e[9], e[10]};
    return m[0] * (m[5] * m[10] - m[6] * m[9]) + m[1] * (m[6] * m[8] - m[4] * m[10])
        + m[2] * (m[4] * m[9] - m[5] * m[8]);
}

float snappedScale(float s)
{
    return (s - 1 < kUnitScaleTolerance && 1 - s < kUnitScaleTolerance) ? 1.0f : s;
}

// sin and cos of one angle, in double, rounded to float.
void sineCosine(double angle, float& s, float& c)
{
    s = static_cast<float>(std::sin(angle));
    c = static_cast<float>(std::cos(angle));
}

// Angles are in radians, and a positive one turns x towards y about axis 2: with a quarter turn
// r[0] is 0 and r[1] is 1, so (1, 0, 0) maps to (0, 1, 0). The default case stands for axis 2 only
// because the callers test isAxis first.
Matrix4x4::Elements axisRotation(int32_t axis, double angle)
{
    float s, c;
    sineCosine(angle, s, c);
    Matrix4x4::Elements r{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    switch (axis) {
    case 0:
        r[5] = c, r[6] = s, r[9] = -s, r[10] = c;
        break;
    case 1:
        r[0] = c, r[2] = -s, r[8] = s, r[10] = c;
        break;
    default:
        r[0] = c, r[1] = s, r[4] = -s, r[5] = c;
        break;
    }
    return r;
}

bool isAxis(int32_t axis) { return axis >= 0 && axis <= 2; }

// Gauss-Jordan on the transposed matrix beside the identity: a row swap
// moves the larger pivot up, ties keeping the upper row.
using WorkRow = float[8];

// Only the row pointers are exchanged, so the eight floats of each row stay where they are and
// later code must go through r0 to r3 rather than index work directly.
void pivotUp(WorkRow*& upper, WorkRow*& lower, int32_t column)
{
    if (std::fabs((*lower)[column]) > std::fabs((*upper)[column]))
        std::swap(upper, lower);
}

// row -= factor × pivot over columns first..7; the right half skips the
// pivot's zeros when asked, as the identity's half starts sparse.
void eliminate(WorkRow& row, const WorkRow& pivot, float factor, int32_t first, bool skipZeros)
{
    // The columns left of first keep stale values instead of zeros. That is harmless because the
    // back substitution reads only the diagonal and what lies right of it.
    for (int32_t c = first; c < 4; ++c)
        row[c] -= factor * pivot[c];
    for (int32_t c = 4; c < 8; ++c)
        if (!skipZeros || pivot[c] != 0)
            row[c] -= factor * pivot[c];
}

// Touches the right half alone: during back substitution the left half serves as a table of
// coefficients and is never updated.
void subtractScaled(WorkRow& row, const WorkRow& other, float factor)
{
    for (int32_t c = 4; c < 8; ++c)
        row[c] -= other[c] * factor;
}

void scaleRight(WorkRow& row, float factor)
{
    for (int32_t c = 4; c < 8; ++c)
        row[c] *= factor;
}

// The 2 × 2 minor of rows a and b, columns 0 and 1.
float lowerMinor(const Matrix4x4& m, int32_t a, int32_t b)
{
    return m.m[4 * a] * m.m[4 * b + 1] - m.m[4 * a + 1] * m.m[4 * b];
}

// The result is written while the inputs are still being read, so out must not be a or b.
void cross3(const float* a, const float* b, float* out)
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

void setRow(Matrix4x4& m, int32_t row, const float* values)
{
    for (int32_t i = 0; i < 4; ++i)
        m.m[4 * row + i] = values[i];
}

// The skew whose 3 × 3 block is the identity plus k × (a ⊗ b).
Matrix4x4 skewOf(const float* a, const float* b, float k)
{
    Matrix4x4 skew;
    for (int32_t i = 0; i < 3; ++i)
        for (int32_t j = 0; j < 3; ++j)
            skew.m[4 * i + j] += k * a[i] * b[j];
    return skew;
}

} // namespace

// The length comes from x, y and z alone, but w is scaled with them. A zero vector is left as it
// is, which pointAt relies on to notice a degenerate side direction.
void Vector4::normalize(Vector4& v)
{
    const float sum = (v.x * v.x + v.y * v.y) + v.z * v.z;
    if (sum == 0)
        return;
    const float s = static_cast<float>(1 / std::sqrt(double(sum)));
    v.x *= s;
    v.y *= s;
    v.z *= s;
    v.w *= s;
}

// The rows receive (a, b) and (c, d), which matches x' = a·x + c·y + tx for a row vector. The
// translation stays in twips, and zScale becomes the scale of the z axis that the 2-D matrix
// lacks.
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
        // Fixed values are divided by 65536, so 0x18000 (98304) becomes 1.5.
        a = float(matrix.a) * kFixedOne;
        b = float(matrix.b) * kFixedOne;
        c = float(matrix.c) * kFixedOne;
        d = float(matrix.d) * kFixedOne;
    } else {
        // A form outside the three known ones leaves out exactly as the caller passed it.
        return;
    }
    out.m = {a, b, 0, 0, c, d, 0, 0, 0, 0, zScale, 0, float(matrix.tx), float(matrix.ty), 0, 1};
}

// The last element is s as well, so w grows with x, y and z: after a division by w, a point comes
// back unchanged for any s other than zero.
void Matrix4x4::setScaledIdentity(Matrix4x4& m, float s) { m.m = {s, 0, 0, 0, 0, s, 0, 0, 0, 0, s, 0, 0, 0, 0, s}; }

void Matrix4x4::fromDoubles(Matrix4x4& out, const double (&values)[16])
{
    for (int32_t i = 0; i < 16; ++i)
        out.m[i] = static_cast<float>(values[i]);
}

void Matrix4x4::setOrAppend(Matrix4x4& m, bool replace, const Elements& built)
{
    // Replacing discards everything m held, including its translation. Appending makes the new
    // step act on the result of m, so a rotation or scale added this way also moves the
    // translation already there.
    if (replace) {
        m.m = built;
        return;
    }
    Matrix4x4 b;
    b.m = built;
    multiply(m, m, b);
}

// Row i of the product is a combination of b's rows, the four terms summed
// in order: the same sums as element by element, four columns at a time.
void Matrix4x4::multiply(Matrix4x4& out, const Matrix4x4& a, const Matrix4x4& b)
{
    using Row = float __attribute__((vector_size(16)));
    // All of b is copied before the loop, and out is written only after it, so out may be a or b.
    // The calls that multiply a matrix into itself depend on this.
    Row rows[4];
    std::memcpy(rows, b.m.data(), sizeof rows);
    Row product[4];
    for (int32_t i = 0; i < 4; ++i)
        product[i] = ((a.m[4 * i] * rows[0] + a.m[4 * i + 1] * rows[1]) + a.m[4 * i + 2] * rows[2])
            + a.m[4 * i + 3] * rows[3];
    std::memcpy(out.m.data(), product, sizeof product);
}

// Works on the transposed matrix and transposes again when writing back, which gives the same
// inverse because the inverse of a transpose is the transpose of the inverse. m is written only at
// the very end, so a singular matrix returns false with its elements intact.
bool Matrix4x4::invert(Matrix4x4& m)
{
    float work[4][8];
    for (int32_t r = 0; r < 4; ++r) {
        for (int32_t c = 0; c < 4; ++c) {
            work[r][c] = m.m[4 * c + r];
            work[r][4 + c] = r == c ? 1.0f : 0.0f;
        }
    }
    WorkRow* r0 = &work[0];
    WorkRow* r1 = &work[1];
    WorkRow* r2 = &work[2];
    WorkRow* r3 = &work[3];

    // Comparing from the bottom up carries the largest entry of column 0 into r0 in three steps.
    // The order of the rows below it does not matter yet, as each later column picks its own
    // pivot.
    pivotUp(r2, r3, 0);
    pivotUp(r1, r2, 0);
    pivotUp(r0, r1, 0);
    // The pivot is the largest candidate in absolute value, so a zero here means that the whole
    // column is zero and no inverse exists. The test is for exact zero, so a nearly singular
    // matrix still goes through.
    if ((*r0)[0] == 0)
        return false;
    const float m1 = (*r1)[0] / (*r0)[0];
    const float m2 = (*r2)[0] / (*r0)[0];
    const float m3 = (*r3)[0] / (*r0)[0];
    eliminate(*r1, *r0, m1, 1, true);
    eliminate(*r2, *r0, m2, 1, true);
    eliminate(*r3, *r0, m3, 1, true);

    pivotUp(r2, r3, 1);
    pivotUp(r1, r2, 1);
    if ((*r1)[1] == 0)
        return false;
    const float n2 = (*r2)[1] / (*r1)[1];
    const float n3 = (*r3)[1] / (*r1)[1];
    eliminate(*r2, *r1, n2, 2, true);
    eliminate(*r3, *r1, n3, 2, true);

    pivotUp(r2, r3, 2);
    if ((*r2)[2] == 0)
        return false;
    eliminate(*r3, *r2, (*r3)[2] / (*r2)[2], 3, false);
    if ((*r3)[3] == 0)
        return false;

    // Back substitution runs from the last row up. Each row must have the finished rows below it
    // subtracted before it is divided by its own diagonal, since the coefficients were recorded
    // against the undivided row.
    scaleRight(*r3, 1 / (*r3)[3]);
    subtractScaled(*r2, *r3, (*r2)[3]);
    scaleRight(*r2, 1 / (*r2)[2]);
    subtractScaled(*r1, *r3, (*r1)[3]);
    subtractScaled(*r0, *r3, (*r0)[3]);
    subtractScaled(*r1, *r2, (*r1)[2]);
    scaleRight(*r1, 1 / (*r1)[1]);
    subtractScaled(*r0, *r2, (*r0)[2]);
    subtractScaled(*r0, *r1, (*r0)[1]);
    scaleRight(*r0, 1 / (*r0)[0]);

    // The pointers now give the rows in pivot order. The right half was swapped along with the
    // left, so reading through them needs no further permutation.
    const WorkRow* rows[4] = {r0, r1, r2, r3};
    for (int32_t r = 0; r < 4; ++r)
        for (int32_t c = 0; c < 4; ++c)
            m.m[4 * c + r] = (*rows[r])[4 + c];
    return true;
}

void Matrix4x4::transpose(Matrix4x4& m)
{
    for (int32_t i = 1; i < 4; ++i)
        for (int32_t j = 0; j < i; ++j)
            std::swap(m.m[4 * i + j], m.m[4 * j + i]);
}

float Matrix4x4::determinant(const Matrix4x4& matrix)
{
    const auto& m = matrix.m;
    // With zeros in the last column of the first three rows, the determinant reduces to m[15]
    // times that of the upper 3 × 3 block. Affine matrices take this shorter path.
    if (m[3] == 0 && m[7] == 0 && m[11] == 0) {
        const float m10m15 = m[10] * m[15];
        const float m15m6 = m[15] * m[6];
        const float m15m2 = m[15] * m[2];
        return (m[0] * (m10m15 * m[5] - m15m6 * m[9]) - m[4] * (m10m15 * m[1] - m15m2 * m[9]))
            + m[8] * (m15m6 * m[1] - m15m2 * m[5]);
    }
    const float a = m[10] * m[15] - m[14] * m[11];
    const float b = m[15] * m[6] - m[14] * m[7];
    const float c = m[11] * m[6] - m[10] * m[7];
    const float d = m[15] * m[2] - m[14] * m[3];
    const float e = m[11] * m[2] - m[10] * m[3];
    const float f = m[7] * m[2] - m[6] * m[3];
    return m[0] * (m[5] * a - m[9] * b + m[13] * c) - m[4] * (m[1] * a - m[9] * d + m[13] * e)
        + m[8] * (m[1] * b - m[5] * d + m[13] * f) - m[12] * (m[1] * c - m[5] * e + m[9] * f);
}

float Matrix4x4::legacyDeterminant(const Matrix4x4& m)
{
    // The rows (a, b) of the 2 × 2 minor for the rows i and j left out.
    static constexpr int32_t kMinorRows[4][4][2] = {
        {{0, 0}, {2, 3}, {1, 3}, {1, 2}},
        {{2, 3}, {0, 0}, {0, 3}, {0, 2}},
        {{1, 3}, {0, 3}, {0, 0}, {0, 2}},
        {{1, 2}, {0, 2}, {0, 1}, {0, 0}},
    };
    float total = 0;
    for (int32_t i = 0; i < 4; ++i) {
        const float perspective = m.m[4 * i + 3];
        if (perspective == 0)
            continue;
        float sum = 0;
        float sign = 1;
        for (int32_t j = 0; j < 4; ++j) {
            if (j == i)
                continue;
            const float depth = m.m[4 * j + 2];
            if (depth != 0)
                sum += sign * depth * lowerMinor(m, kMinorRows[i][j][0], kMinorRows[i][j][1]);
            // The sign follows the position of j among the three remaining rows, so it flips even
            // when the depth is zero, while the skipped row i leaves it alone.
            sign = -sign;
        }
        total += ((i & 1) ? -1.0f : 1.0f) * perspective * sum;
    }
    return total;
}

// An axis outside 0 to 2 changes nothing, even when replace is set.
void Matrix4x4::rotateAboutAxis(Matrix4x4& m, int32_t axis, bool replace, double angle)
{
    if (isAxis(axis))
        setOrAppend(m, replace, axisRotation(axis, angle));
}

void Matrix4x4::prependAxisRotation(Matrix4x4& m, int32_t axis, double angle)
{
    if (!isAxis(axis))
        return;
    Matrix4x4 r;
    r.m = axisRotation(axis, angle);
    // The rotation stands on the left and so acts before m. The translation row of m is therefore
    // kept, unlike with rotateAboutAxis in append mode.
    multiply(m, r, m);
}

// The axis must have unit length, as it is not normalised here and any other length would mix
// scaling into the result. The angle is in radians.
void Matrix4x4::rotateAboutVector(Matrix4x4& m, const Vector4& axis, bool replace, double angle)
{
    const double c = std::cos(angle);
    // The negated angle cancels the minus signs in the formulas below, so the axis (0, 0, 1) gives
    // the same matrix as axisRotation with axis 2.
    const double s = std::sin(-angle);
    const double x = axis.x, y = axis.y, z = axis.z;
    const double xx = axis.x * axis.x, yy = axis.y * axis.y, zz = axis.z * axis.z;
    const double xy = axis.x * axis.y, xz = axis.x * axis.z, yz = axis.y * axis.z;
    const Elements built{
        float(xx + c * (1 - xx)), float((1 - c) * xy - s * z), float(s * y + (1 - c) * xz), 0,
        float((1 - c) * xy + s * z), float(yy + c * (1 - yy)), float((1 - c) * yz - s * x), 0,
        float((1 - c) * xz - s * y), float(s * x + (1 - c) * yz), float(zz + c * (1 - zz)), 0,
        0, 0, 0, 1,
    };
    setOrAppend(m, replace, built);
}

// Expects a unit quaternion with its real part in w. The products are not divided by its length,
// so another length would not give a pure rotation.
void Matrix4x4::fromQuaternion(Matrix4x4& m, const Vector4& q, bool replace)
{
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    const Elements built{
        1 - 2 * (y * y + z * z), 2 * x * y + 2 * z * w, 2 * x * z - 2 * y * w, 0,
        2 * x * y - 2 * z * w, 1 - 2 * (x * x + z * z), 2 * y * z + 2 * x * w, 0,
        2 * x * z + 2 * y * w, 2 * y * z - 2 * x * w, 1 - 2 * (x * x + y * y), 0,
        0, 0, 0, 1,
    };
    setOrAppend(m, replace, built);
}

// Reads the upper 3 × 3 block only and takes it for a rotation. Scale in the block distorts the
// components, and normalising repairs just the overall length.
Vector4 Matrix4x4::toQuaternion(const Matrix4x4& matrix, bool normalise)
{
    const auto& m = matrix.m;
    float q[4];
    const float trace = m[0] + m[5] + m[10];
    if (trace > 0) {
        const float r = std::sqrt(trace + 1);
        const float s = 0.5f / r;
        q[3] = 0.5f * r;
        q[0] = s * (m[6] - m[9]);
        q[1] = s * (m[8] - m[2]);
        q[2] = s * (m[1] - m[4]);
    } else {
        // When the trace is not positive w may be near zero, so the largest diagonal element is
        // solved first to keep the divisor large. For a half turn about z the diagonal is -1, -1,
        // 1: i becomes 2, r is sqrt(1 + 2 + 1) = 2, and the result is (0, 0, 1, 0).
        int32_t i = m[5] > m[0] ? 1 : 0;
        if (m[10] > m[5 * i])
            i = 2;
        const int32_t j = (i + 1) % 3;
        const int32_t k = (j + 1) % 3;
        const float r = std::sqrt(m[5 * i] - (m[5 * j] + m[5 * k]) + 1);
        const float s = r == 0 ? 0.0f : 0.5f / r;
        q[i] = 0.5f * r;
        q[3] = s * (m[4 * j + k] - m[4 * k + j]);
        q[j] = s * (m[4 * i + j] + m[4 * j + i]);
        q[k] = s * (m[4 * i + k] + m[4 * k + i]);
    }
    Vector4 out{q[0], q[1], q[2], q[3]};
    if (normalise) {
        const float n = out.x * out.x + out.y * out.y + out.z * out.z + out.w * out.w;
        if (n != 0 && n != 1) {
            const float s = 1 / std::sqrt(n);
            out = {out.x * s, out.y * s, out.z * s, out.w * s};
        }
    }
    return out;
}

Vector4 quaternionSlerp(const Vector4& q1, Vector4 q2, float t)
{
    float d = q1.x * q2.x + q1.y * q2.y + q1.z * q2.z + q1.w * q2.w;
    // A quaternion and its negative describe the same rotation, so flipping q2 selects the shorter
    // of the two arcs. It also keeps theta at no more than a quarter turn for unit inputs, where
    // its sine cannot vanish in the branch below.
    if (d < 0) {
        d = -d;
        q2 = {-q2.x, -q2.y, -q2.z, -q2.w};
    }
    float w1 = 1 - t;
    float w2 = t;
    // With d = 0.995 the weights stay 1 - t and t. The result is not renormalised: halfway along,
    // its length is sqrt(0.9975), about 0.9987.
    if (double(1 - d) > kSlerpLinearLimit) {
        const float theta = static_cast<float>(std::acos(d));
        const float sinTheta = static_cast<float>(std::sin(theta));
        w1 = static_cast<float>(std::sin((1 - t) * theta)) / sinTheta;
        w2 = static_cast<float>(std::sin(t * theta)) / sinTheta;
    }
    return {q1.x * w1 + q2.x * w2, q1.y * w1 + q2.y * w2, q1.z * w1 + q2.z * w2, q1.w * w1 + q2.w * w2};
}

// q must be a unit quaternion, since acos needs w within -1 to 1. Without any rotation the axis is
// undefined and is returned as zero.
void quaternionToAxisAngle(const Vector4& q, Vector4& axis, double& angle)
{
    angle = 2 * std::acos(double(q.w));
    const double s = std::sin(angle / 2);
    if (s == 0)
        axis = {0, 0, 0, 1};
    else
        axis = {float(q.x / s), float(q.y / s), float(q.z / s), 1};
}

void Matrix4x4::interpolate(Matrix4x4& m, const Matrix4x4& other, float t)
{
    // The positions are blended before fromQuaternion replaces the whole of m, which would
    // otherwise lose its translation.
    float p[3];
    for (int32_t i = 0; i < 3; ++i)
        p[i] = (1 - t) * m.m[12 + i] + t * other.m[12 + i];
    // Scale and skew are not interpolated: the matrix is rebuilt from the blended rotation and
    // position alone.
    const Vector4 q = quaternionSlerp(toQuaternion(m, true), toQuaternion(other, true), t);
    fromQuaternion(m, q, true);
    for (int32_t i = 0; i < 3; ++i)
        m.m[12 + i] = p[i];
    m.m[15] = 1;
}

// Orthogonalises the rows in turn: row 0 gives x, row 1 loses its part along row 0, and row 2 its
// parts along both. The lengths left over are the scales. The removed parts are the skew, which is
// dropped here and recovered by decomposeWithSkew. A singular block returns false before any
// output is written.
bool Matrix4x4::decompose(const Matrix4x4& matrix, Vector4& translation, Matrix4x4& rotation, Scale3& scale)
{
    const auto& m = matrix.m;
    if (upperDeterminant(m) == 0)
        return false;
    translation = {m[12], m[13], m[14], 0};

    float r0[4] = {m[0], m[1], m[2], m[3]};
    const float sx = static_cast<float>(length3(r0));
    divideRow(r0, length3(r0));

    const float* row1 = &m[4];
    const float d = dot4(row1, r0);
    float r1[4];
    for (int32_t i = 0; i < 4; ++i)
        r1[i] = row1[i] - d * r0[i];
    const float sy = static_cast<float>(length3(r1));
    divideRow(r1, length3(r1));

    const float* row2 = &m[8];
    const float d0 = dot4(row2, r0);
    const float d1 = dot4(row2, r1);
    float r2[4];
    for (int32_t i = 0; i < 4; ++i)
        r2[i] = row2[i] - d0 * r0[i] - d1 * r1[i];
    float sz = static_cast<float>(length3(r2));
    divideRow(r2, length3(r2));
    // Snapping comes before the sign test because snappedScale recognises only values near +1: a
    // length of 1.0004 becomes 1 and then, in a mirrored matrix, -1.
    sz = snappedScale(sz);

    float normal[3];
    cross3(r1, r2, normal);
    const float handedness = (r0[0] * normal[0] + r0[1] * normal[1]) + r0[2] * normal[2];
    // A mirror on any axis is charged to z. Scaling by (-1, 1, 1) gives the rows (-1, 0, 0), (0,
    // 1, 0), (0, 0, 1) and a handedness of -1, so it comes out as the scale (1, 1, -1) with a half
    // turn about y.
    if (handedness + 1 < kReflectionTolerance && -1 - handedness < kReflectionTolerance) {
        sz = -sz;
        for (int32_t i = 0; i < 3; ++i)
            r2[i] = -r2[i];
    }
    setRow(rotation, 0, r0);
    setRow(rotation, 1, r1);
    setRow(rotation, 2, r2);
    const float last[4] = {0, 0, 0, 1};
    setRow(rotation, 3, last);
    scale = {snappedScale(sx), snappedScale(sy), sz};
    return true;
}

// Takes a rotation free of scale, as decompose leaves it, and returns radians for turns applied in
// the order x, y, z.
Vector4 Matrix4x4::eulerFromRotation(const Matrix4x4& rotation)
{
    const auto& r = rotation.m;
    Vector4 euler;
    euler.y = -static_cast<float>(std::asin(double(r[2])));
    // When the cosine of y vanishes, the x and z turns share one axis, and the elements used by
    // the first branch are all close to zero, so atan2 would return noise. Fixing z at 0 settles
    // the choice.
    if (std::fabs(std::cos(double(euler.y))) >= kVanishing) {
        euler.x = static_cast<float>(std::atan2(double(r[6]), double(r[10])));
        euler.z = static_cast<float>(std::atan2(double(r[1]), double(r[0])));
    } else {
        euler.x = static_cast<float>(std::atan2(double(r[4]), double(r[5])));
        euler.z = 0;
    }
    return euler;
}

bool Matrix4x4::decomposeEuler(const Matrix4x4& m, Vector4& translation, Vector4& euler, Scale3& scale)
{
    Matrix4x4 rotation;
    if (!decompose(m, translation, rotation, scale))
        return false;
    euler = eulerFromRotation(rotation);
    return true;
}

// The upper block is rebuilt as scale × rotation × skewB × skewA, up to rounding and snapped
// scales; pointAt multiplies in that order. skewB restores the part of row 1 along row 0, skewA
// the part of row 2 along the first two.
bool Matrix4x4::decomposeWithSkew(const Matrix4x4& matrix, Vector4& translation, Matrix4x4& skewA, Matrix4x4& skewB,
                                  Matrix4x4& rotation, Scale3& scale)
{
    if (!decompose(matrix, translation, rotation, scale))
        return false;
    const auto& m = matrix.m;
    const float* r0 = &rotation.m[0];
    const float* r1 = &rotation.m[4];
    const float* r2 = &rotation.m[8];
    // For a row 1 of (0.5, 2, 0) beside a row 0 of (1, 0, 0), the y scale is 2 and k is 0.5 / 2 =
    // 0.25; scaling (0.25, 1, 0) by 2 returns the row.
    const float k = dot4(&m[4], r0) / scale.y;
    skewB = skewOf(r1, r0, k);
    const float a = dot4(&m[8], r0);
    const float b = dot4(&m[8], r1);
    const float g = std::sqrt(a * a + b * b) / scale.z;
    // Without skew in row 2 there is no direction u to find, and computing it would divide by
    // zero.
    if (g == 0) {
        skewA = Matrix4x4{};
        return true;
    }
    float u[3];
    for (int32_t i = 0; i < 3; ++i)
        u[i] = (r0[i] * a + r1[i] * b) / (scale.z * g);
    skewA = skewOf(r2, u, g);
    return true;
}

bool Matrix4x4::pointAt(Matrix4x4& m, const Vector4& target, const Vector4& up)
{
    Vector4 translation;
    Matrix4x4 skewA, skewB, rotation;
    Scale3 s;
    if (!decomposeWithSkew(m, translation, skewA, skewB, rotation, s))
        return false;
    // With the target at the matrix's own position there is no direction to look along.
    if (translation.x == target.x && translation.y == target.y && translation.z == target.z)
        return false;
    // The vector runs from the target to the position and becomes the z row, so the negative z
    // axis faces the target. From (0, 0, 10) towards the origin with up (0, 1, 0), the rows come
    // out as the identity.
    Vector4 dir{translation.x - target.x, translation.y - target.y, translation.z - target.z,
                translation.w - target.w};
    Vector4::normalize(dir);
    Vector4 side{up.y * dir.z - up.z * dir.y, up.z * dir.x - up.x * dir.z, up.x * dir.y - up.y * dir.x, 0};
    Vector4::normalize(side);
    // The side vector was just normalised, so only one that was zero fails here: up is then zero
    // or parallel to the view direction.
    if ((side.x * side.x + side.y * side.y) + side.z * side.z < kVanishing)
        return false;
    const float sideRow[4] = {side.x, side.y, side.z, 0};
    const float dirRow[4] = {dir.x, dir.y, dir.z, 0};
    float upRow[4] = {0, 0, 0, 0};
    cross3(dirRow, sideRow, upRow);
    Matrix4x4 turned;
    setRow(turned, 0, sideRow);
    setRow(turned, 1, upRow);
    setRow(turned, 2, dirRow);

    // From here on m is overwritten and rebuilt from the translation leftwards, each factor going
    // in front of the last. The old skews and scales are kept; only the rotation is new.
    translate(m, true, translation.x, translation.y, translation.z);
    multiply(m, skewA, m);
    multiply(m, skewB, m);
    multiply(m, turned, m);
    // The check is skipped because these scales come from the matrix's own decomposition.
    prependScale(m, false, s.x, s.y, s.z);
    return true;
}

bool Matrix4x4::canScale(const Matrix4x4& m, float sx, float sy, float sz)
{
    if (std::fabs(sx) < kVanishing || std::fabs(sy) < kVanishing || std::fabs(sz) < kVanishing)
        return false;
    // Factors all above 1 in size are accepted without looking at the matrix. For (2, 2, 1) the
    // last is not above 1, so the current scales of m are examined too.
    if (std::fabs(sx) > 1 && std::fabs(sy) > 1 && std::fabs(sz) > 1)
        return true;
    Vector4 translation;
    Matrix4x4 rotation;
    Scale3 s;
    if (!decompose(m, translation, rotation, s))
        return false;
    return std::fabs(s.x) >= kVanishing && std::fabs(s.y) >= kVanishing && std::fabs(s.z) >= kVanishing;
}

bool Matrix4x4::prependScale(Matrix4x4& m, bool check, float sx, float sy, float sz)
{
    if (check && !canScale(m, sx, sy, sz))
        return false;
    // Scaling the first three rows equals multiplying by a diagonal matrix on the left, so the
    // translation keeps its value. Appending through scale changes it: a doubled x takes a
    // translation of 10 to 20.
    scaleRow(&m.m[0], sx);
    scaleRow(&m.m[4], sy);
    scaleRow(&m.m[8], sz);
    return true;
}

void Matrix4x4::scale(Matrix4x4& m, bool replace, float sx, float sy, float sz)
{
    setOrAppend(m, replace, {sx, 0, 0, 0, 0, sy, 0, 0, 0, 0, sz, 0, 0, 0, 0, 1});
}

void Matrix4x4::translate(Matrix4x4& m, bool replace, float x, float y, float z)
{
    setOrAppend(m, replace, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1});
}

// The field of view is the full horizontal angle in radians. At a quarter turn with half sizes 200
// and 100, cot is 1, the y factor is 2 and the returned focal length is 200. The product's w is
// the incoming z, so the later division by w makes distant points shrink.
float Matrix4x4::perspective(Matrix4x4& m, bool replace, float halfWidth, float halfHeight, double fieldOfView)
{
    const float cot = static_cast<float>(std::cos(fieldOfView / 2) / std::sin(fieldOfView / 2));
    setOrAppend(m, replace, {cot, 0, 0, 0, 0, cot * (halfWidth / halfHeight), 0, 0, 0, 0, 1, 1, 0, 0, 0, 0});
    return cot * halfWidth;
}

Vector4 Matrix4x4::transformPoint(const Matrix4x4& matrix, float x, float y, float z)
{
    const auto& m = matrix.m;
    return {((x * m[0] + y * m[4]) + z * m[8]) + m[12], ((x * m[1] + y * m[5]) + z * m[9]) + m[13],
            ((x * m[2] + y * m[6]) + z * m[10]) + m[14], ((x * m[3] + y * m[7]) + z * m[11]) + m[15]};
}

// z and w stay undivided, and with w at zero so do x and y.
Vector4 Matrix4x4::transformPointDivideXY(const Matrix4x4& m, float x, float y, float z)
{
    Vector4 out = transformPoint(m, x, y, z);
    if (out.w != 0) {
        const float r = 1 / out.w;
        out.x *= r;
        out.y *= r;
    }
    return out;
}

void Matrix4x4::transformVectors(const Matrix4x4& matrix, Vector4* out, const Vector4* in, int32_t count)
{
    const auto& m = matrix.m;
    for (int32_t i = 0; i < count; ++i) {
        // Each vector is copied before its result is stored, so out may be the same array as in.
        // Its own w weights the translation: 0 ignores it and 1 applies it in full.
        const Vector4 v = in[i];
        out[i] = {((v.x * m[0] + v.y * m[4]) + v.z * m[8]) + v.w * m[12],
                  ((v.x * m[1] + v.y * m[5]) + v.z * m[9]) + v.w * m[13],
                  ((v.x * m[2] + v.y * m[6]) + v.z * m[10]) + v.w * m[14],
                  ((v.x * m[3] + v.y * m[7]) + v.z * m[11]) + v.w * m[15]};
    }
}

// All three coordinates are read before the first is written, which is what lets
// transformPointsInPlace pass one array for both. The last matrix column is ignored, so no
// perspective is applied.
void Matrix4x4::transformPoints(const Matrix4x4& matrix, const double* in, double* out, uint32_t count)
{
    const auto& m = matrix.m;
    for (uint32_t i = 0; i < count; ++i) {
        const double x = in[3 * i], y = in[3 * i + 1], z = in[3 * i + 2];
        for (int32_t c = 0; c < 3; ++c)
            out[3 * i + c] = ((x * double(m[c]) + y * double(m[4 + c])) + z * double(m[8 + c])) + double(m[12 + c]);
    }
}

void Matrix4x4::transformPointsInPlace(const Matrix4x4& m, double* points, uint32_t count)
{
    transformPoints(m, points, points, count);
}

void Matrix4x4::transformPointArray(const Matrix4x4& m, const void* input, uint32_t stride, uint32_t count,
                                    Vector4* out)
{
    const auto* base = static_cast<const unsigned char*>(input);
    for (uint32_t i = 0; i < count; ++i) {
        // The stride counts bytes, so points may sit inside larger records as long as each begins
        // with three properly aligned floats.
        const auto* point = reinterpret_cast<const float*>(base + size_t(i) * stride);
        out[i] = transformPoint(m, point[0], point[1], point[2]);
    }
}

void Matrix4x4::projectPixel(const Matrix4x4& m, int32_t px, int32_t py, int32_t (&out)[2],
                             const Matrix4x4* deviceMatrix)
{
    Matrix4x4 through = m;
    // The device matrix acts after m and before the division by w, so it must be part of the
    // product rather than be applied to the rounded pixel.
    if (deviceMatrix)
        multiply(through, m, *deviceMatrix);
    const auto& e = through.m;
    const float x = float(px), y = float(py);
    // The pixel lies in the plane z = 0; the zero terms mirror the sum in transformPoint.
    float xp = ((x * e[0] + y * e[4]) + 0 * e[8]) + e[12];
    float yp = ((x * e[1] + y * e[5]) + 0 * e[9]) + e[13];
    const float wp = ((x * e[3] + y * e[7]) + 0 * e[11]) + e[15];
    if (wp != 0) {
        const float r = 1 / wp;
        xp *= r;
        yp *= r;
    }
    // lrintf follows the current rounding mode, by default to nearest with ties to even: 2.5 gives
    // 2 and 3.5 gives 4.
    out[0] = int32_t(std::lrintf(xp));
    out[1] = int32_t(std::lrintf(yp));
}

void Matrix4x4::projectPoint(const Matrix4x4& m, float x, float y, float z, int32_t (&out)[3],
                             const Matrix4x4* deviceMatrix)
{
    Matrix4x4 through = m;
    if (deviceMatrix)
        multiply(through, m, *deviceMatrix);
    Vector4 v = transformPoint(through, x, y, z);
    // A w of zero has no finite projection, so the undivided coordinates are rounded as they are.
    if (v.w != 0) {
        const float r = 1 / v.w;
        v.x *= r;
        v.y *= r;
        v.z *= r;
    }
    out[0] = int32_t(std::lrintf(v.x));
    out[1] = int32_t(std::lrintf(v.y));
    out[2] = int32_t(std::lrintf(v.z));
}

} // namespace coreplayer
