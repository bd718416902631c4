/*
 * Keeps a 3-D matrix and its rotations and scales in step. Reading a rotation or scale decomposes
 * the matrix only if no valid decomposition is held; writing one changes a single held value and
 * rebuilds the matrix from all of them. The rebuild leaves the held values valid, so they are not
 * derived again from the rounded floats. Translation lives in the matrix alone.
 */
#include "player/display/Transform3D.h"

#include <cmath>
#include <cstdint>

namespace coreplayer {

namespace {

constexpr double kTwipsPerPixel = 20;
constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kRadiansPerDegree = 0.017453292519943295;

// Nearest, saturating: a translation in depth may be any float.
int32_t wholeTwips(float value)
{
    // Tested first because fmax and fmin ignore a NaN, which would otherwise end up as INT32_MIN.
    if (std::isnan(value))
        return 0;
    const double clamped = std::fmin(std::fmax(double(value), double(INT32_MIN)), double(INT32_MAX));
    return int32_t(std::lrint(clamped));
}

} // namespace

Transform3D::Transform3D(const MATRIX& flat) { Matrix4x4::fromMATRIX(m_matrix, flat, 1); }

void Transform3D::setMatrix(const Matrix4x4& matrix)
{
    m_matrix = matrix;
    m_decompositionValid = false;
}

double Transform3D::translation(Axis axis) const { return m_matrix.m[12 + axis] / kTwipsPerPixel; }

void Transform3D::setTranslation(Axis axis, double pixels)
{
    // The decomposition stays valid, since rotation and scale do not depend on the translation.
    m_matrix.m[12 + axis] = std::isnan(pixels) ? 0.0f : float(pixels * kTwipsPerPixel);
}

void Transform3D::ensureDecomposed()
{
    if (m_decompositionValid)
        return;
    Vector4 translation, euler;
    Scale3 scale;
    if (Matrix4x4::decomposeEuler(m_matrix, translation, euler, scale)) {
        m_rotation[kX] = euler.x * kDegreesPerRadian;
        m_rotation[kY] = euler.y * kDegreesPerRadian;
        m_rotation[kZ] = euler.z * kDegreesPerRadian;
        m_scale[kX] = scale.x;
        m_scale[kY] = scale.y;
        m_scale[kZ] = scale.z;
    } else {
        // These values also serve the next write, which then rebuilds the matrix from no rotation
        // and unit scale.
        m_rotation[kX] = m_rotation[kY] = m_rotation[kZ] = 0;
        m_scale[kX] = m_scale[kY] = m_scale[kZ] = 1;
    }
    m_decompositionValid = true;
}

double Transform3D::rotation(Axis axis)
{
    ensureDecomposed();
    return m_rotation[axis];
}

void Transform3D::setRotation(Axis axis, double degrees)
{
    // Must come before the write: a decomposition made later would overwrite the new angle, and
    // the other values would be out of date.
    ensureDecomposed();
    m_rotation[axis] = degrees;
    rebuild();
}

double Transform3D::scale(Axis axis)
{
    ensureDecomposed();
    return m_scale[axis];
}

void Transform3D::setScale(Axis axis, double value)
{
    ensureDecomposed();
    if (std::isnan(value))
        value = 0;
    // Both signs go to the positive limit, so -1e-40 becomes kSmallestScale, and so does a NaN
    // turned into 0 above.
    if (value > -kSmallestScale && value < kSmallestScale)
        value = kSmallestScale;
    m_scale[axis] = value;
    rebuild();
}

void Transform3D::rebuild()
{
    Matrix4x4 m;
    // Each later step is prepended and acts before those already in m, so the calls run in reverse
    // of the order in which they apply. m is separate because m_matrix still supplies the
    // translation.
    Matrix4x4::translate(m, true, m_matrix.m[12], m_matrix.m[13], m_matrix.m[14]);
    Matrix4x4::prependAxisRotation(m, kZ, m_rotation[kZ] * kRadiansPerDegree);
    Matrix4x4::prependAxisRotation(m, kY, m_rotation[kY] * kRadiansPerDegree);
    Matrix4x4::prependAxisRotation(m, kX, m_rotation[kX] * kRadiansPerDegree);
    Matrix4x4::prependScale(m, false, float(m_scale[kX]), float(m_scale[kY]), float(m_scale[kZ]));
    m_matrix = m;
}

MATRIX Transform3D::flatMatrix() const
{
    MATRIX flat;
    flat.setFloats(m_matrix.m[0], m_matrix.m[1], m_matrix.m[4], m_matrix.m[5]);
    flat.tx = wholeTwips(m_matrix.m[12]);
    flat.ty = wholeTwips(m_matrix.m[13]);
    return flat;
}

} // namespace coreplayer
