#pragma once

// A three-dimensional transform of 16 floats, element 4r + c. Points are row
// vectors multiplied on the left, so elements 12 to 14 hold the translation,
// elements 3, 7 and 11 the perspective column, and in a product a × b the
// matrix a acts first. Every 3-D computation of the player goes through
// these operations: none allocates, none keeps state, and the only failure
// is a false answer. The order of every sum is part of the contract, so
// that bounds, drawing and script values agree to the bit.

#include <array>
#include <cstdint>

namespace coreplayer {

struct MATRIX;

// A point (w 1 or ignored), a direction, or a quaternion (x, y, z the
// vector part, w the scalar part).
struct Vector4 {
    float x = 0;
    float y = 0;
    float z = 0;
    float w = 0;

    // All four scaled by the reciprocal length of x, y, z; nothing for a
    // zero length.
    static void normalize(Vector4& v);
};

struct Scale3 {
    float x = 1;
    float y = 1;
    float z = 1;
};

struct Matrix4x4 {
    using Elements = std::array<float, 16>;

    Elements m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    // a, b, c, d of the two-dimensional matrix in the upper corner, z scaled
    // by zScale, the translation in twips; a matrix of an unknown form
    // leaves out as it was.
    static void fromMATRIX(Matrix4x4& out, const MATRIX& matrix, float zScale = 1);
    static void setScaledIdentity(Matrix4x4& m, float s);
    // Each double rounded to the nearest float, in the same order.
    static void fromDoubles(Matrix4x4& out, const double (&values)[16]);
    // m = built (replace) or m = m × built; every builder below ends here.
    static void setOrAppend(Matrix4x4& m, bool replace, const Elements& built);

    // out = a × b; out may be either operand.
    static void multiply(Matrix4x4& out, const Matrix4x4& a, const Matrix4x4& b);
    // In place; false, and m as it was, for a singular matrix.
    static bool invert(Matrix4x4& m);
    static void transpose(Matrix4x4& m);
    static float determinant(const Matrix4x4& m);
    // The negated determinant, as older content computed it: an expansion
    // along the perspective column that skips zero terms.
    static float legacyDeterminant(const Matrix4x4& m);

    // Rotations, angles in radians. An axis other than 0, 1, 2 (x, y, z)
    // changes nothing.
    static void rotateAboutAxis(Matrix4x4& m, int32_t axis, bool replace, double angle);
    // m = R × m: the rotation acts first.
    static void prependAxisRotation(Matrix4x4& m, int32_t axis, double angle);
    // About an axis the caller normalised.
    static void rotateAboutVector(Matrix4x4& m, const Vector4& axis, bool replace, double angle);
    static void fromQuaternion(Matrix4x4& m, const Vector4& q, bool replace);
    static Vector4 toQuaternion(const Matrix4x4& m, bool normalise);
    // From m towards other by t: rotation by slerp, translation linear;
    // the scale and skew of both are dropped.
    static void interpolate(Matrix4x4& m, const Matrix4x4& other, float t);

    // Gram-Schmidt on the rows: translation, rotation and scale, the
    // rotation kept right-handed. False, outputs untouched, when the upper
    // 3 × 3 block is singular.
    static bool decompose(const Matrix4x4& m, Vector4& translation, Matrix4x4& rotation, Scale3& scale);
    static bool decomposeEuler(const Matrix4x4& m, Vector4& translation, Vector4& euler, Scale3& scale);
    // Radians (x, y, z) that rebuild r as Rx × Ry × Rz; at gimbal lock the
    // z angle is 0 and x takes the whole turn.
    static Vector4 eulerFromRotation(const Matrix4x4& r);
    // scale × rotation × skewB × skewA × translation rebuilds m.
    static bool decomposeWithSkew(const Matrix4x4& m, Vector4& translation, Matrix4x4& skewA, Matrix4x4& skewB,
                                  Matrix4x4& rotation, Scale3& scale);
    // Turns m's rotation so that its z row points from the target to its
    // translation, keeping translation, skew and scale; false and m as it was
    // when it cannot.
    static bool pointAt(Matrix4x4& m, const Vector4& target, const Vector4& up);

    // Whether scaling the rows keeps every scale of m measurable.
    static bool canScale(const Matrix4x4& m, float sx, float sy, float sz);
    // Rows 0 to 2 times sx, sy, sz; with check, false and no change when
    // canScale refuses.
    static bool prependScale(Matrix4x4& m, bool check, float sx, float sy, float sz);
    static void scale(Matrix4x4& m, bool replace, float sx, float sy, float sz);
    static void translate(Matrix4x4& m, bool replace, float x, float y, float z);
    // The perspective of a field of view (radians) over a half size: put in
    // place of m (replace) or after it. Answers the focal length in the
    // units of the half width.
    static float perspective(Matrix4x4& m, bool replace, float halfWidth, float halfHeight, double fieldOfView);

    // (x, y, z, 1) × m, all four components.
    static Vector4 transformPoint(const Matrix4x4& m, float x, float y, float z);
    // The same, x and y then divided by w unless it is 0.
    static Vector4 transformPointDivideXY(const Matrix4x4& m, float x, float y, float z);
    // out[i] = in[i] × m with each input's own w; out may be in.
    static void transformVectors(const Matrix4x4& m, Vector4* out, const Vector4* in, int32_t count);
    // Triples of doubles as (x, y, z, 1) × m in double; x, y, z kept.
    static void transformPoints(const Matrix4x4& m, const double* in, double* out, uint32_t count);
    static void transformPointsInPlace(const Matrix4x4& m, double* points, uint32_t count);
    // Three floats at the start of each stride step (bytes), into successive
    // outputs.
    static void transformPointArray(const Matrix4x4& m, const void* input, uint32_t stride, uint32_t count,
                                    Vector4* out);
    // Through m and a projection's device matrix (none: the identity), to
    // whole device units, ties to even.
    static void projectPixel(const Matrix4x4& m, int32_t px, int32_t py, int32_t (&out)[2],
                             const Matrix4x4* deviceMatrix);
    static void projectPoint(const Matrix4x4& m, float x, float y, float z, int32_t (&out)[3],
                             const Matrix4x4* deviceMatrix);
};

Vector4 quaternionSlerp(const Vector4& q1, Vector4 q2, float t);
// The axis (w 1) and angle (radians) of a unit quaternion; a zero axis when
// it turns by nothing.
void quaternionToAxisAngle(const Vector4& q, Vector4& axis, double& angle);

} // namespace coreplayer
