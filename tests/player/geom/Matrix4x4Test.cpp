// The 4 × 4 float matrix: its products, inversion, determinants and
// decompositions judged by Eigen in double over random matrices, and the
// corner cases of the single-precision rules (snapped scales, reflections,
// gimbal lock, slerp's linear range).

#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <Eigen/Geometry>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "player/geom/Matrix4x4.h"

namespace coreplayer {
namespace {

using EMatrix = Eigen::Matrix<double, 4, 4, Eigen::RowMajor>;

// Row r, column c is element 4r + c: Eigen's product of two such matrices
// is the player's a × b.
EMatrix toEigen(const Matrix4x4& m)
{
    EMatrix e;
    // Floats widen to double exactly, so Eigen judges the very values the player used.
    for (int32_t i = 0; i < 16; ++i)
        e(i / 4, i % 4) = m.m[i];
    return e;
}

Matrix4x4 fromEigen(const EMatrix& e)
{
    double values[16];
    for (int32_t i = 0; i < 16; ++i)
        values[i] = e(i / 4, i % 4);
    Matrix4x4 m;
    // The narrowing to float happens here, so the tolerances of later comparisons also have to
    // cover this rounding.
    Matrix4x4::fromDoubles(m, values);
    return m;
}

Matrix4x4 elements(const Matrix4x4::Elements& e)
{
    // The list is read row by row, which puts the translation at elements 12 to 14.
    Matrix4x4 m;
    m.m = e;
    return m;
}

// Float results against double ones: a few ulps of the operands' size.
void expectNear(const Matrix4x4& actual, const EMatrix& expected, double tolerance)
{
    for (int32_t i = 0; i < 16; ++i) {
        const double e = expected(i / 4, i % 4);
        // Relative for elements above 1 and absolute below. With 1e-5 an expected 100 may be off
        // by 0.001, and an expected 0 by 1e-5, where a purely relative bound would demand an exact
        // zero.
        EXPECT_NEAR(actual.m[i], e, tolerance * std::max(1.0, std::fabs(e))) << "element " << i;
    }
}

// Draws the random inputs from a generator with a constant seed, so a failing round fails again on
// the next run. A test makes its own object and so starts the sequence afresh, whatever ran before
// it.
class RandomMatrices {
public:
    // Well conditioned: the diagonal outweighs the rest.
    Matrix4x4 general()
    {
        Matrix4x4 m;
        // Elements 0, 5, 10 and 15 lie between 3 and 5, and the other three in a row add up to at
        // most 3 in size. The tests rely on this when they assert that invert succeeds.
        for (int32_t i = 0; i < 16; ++i)
            m.m[i] = float(value(-1, 1) + (i % 5 == 0 ? 4 : 0));
        return m;
    }
    double value(double low, double high) { return std::uniform_real_distribution<double>(low, high)(m_engine); }
    Eigen::Quaterniond rotation()
    {
        // The compiler chooses the order in which these three arguments are drawn, so the same
        // seed may give other axes under another compiler.
        Eigen::Vector3d axis(value(-1, 1), value(-1, 1), value(-1, 1));
        return Eigen::Quaterniond(Eigen::AngleAxisd(value(-3, 3), axis.normalized()));
    }

private:
    std::mt19937 m_engine{20261231};
};

// The row-vector form of a rotation Eigen builds for column vectors.
EMatrix rowRotation(const Eigen::Quaterniond& q)
{
    EMatrix r = EMatrix::Identity();
    r.block<3, 3>(0, 0) = q.toRotationMatrix().transpose();
    return r;
}

// Scale first, then rotation, then translation.
EMatrix composed(const Eigen::Vector3d& scale, const Eigen::Quaterniond& q, const Eigen::Vector3d& t)
{
    EMatrix s = EMatrix::Identity();
    s.diagonal().head<3>() = scale;
    EMatrix translation = EMatrix::Identity();
    // Points are row vectors here, so the translation is the bottom row.
    translation.block<1, 3>(3, 0) = t.transpose();
    // The leftmost factor meets a row vector first. The scale therefore multiplies whole rows of
    // the rotation, and row i ends up with the length scale[i].
    return s * rowRotation(q) * translation;
}

TEST(Matrix4x4Judged, ProductsInversesAndDeterminantsAgreeWithEigen)
{
    RandomMatrices random;
    for (int32_t round = 0; round < 200; ++round) {
        const Matrix4x4 a = random.general();
        const Matrix4x4 b = random.general();
        Matrix4x4 product;
        Matrix4x4::multiply(product, a, b);
        expectNear(product, toEigen(a) * toEigen(b), 1e-5);

        // invert works in place, so it gets a copy and a stays for Eigen.
        Matrix4x4 inverse = a;
        ASSERT_TRUE(Matrix4x4::invert(inverse));
        expectNear(inverse, toEigen(a).inverse(), 1e-5);

        const double det = toEigen(a).determinant();
        // These determinants are around 4 × 4 × 4 × 4 = 256, where neighbouring floats lie about
        // 3e-5 apart, so an absolute bound of 1e-5 would be finer than float can express.
        EXPECT_NEAR(Matrix4x4::determinant(a), det, 1e-5 * std::fabs(det));
    }
}

TEST(Matrix4x4Judged, AffineDeterminantsTakeTheShortcutAndTheLegacyOneIsNegated)
{
    RandomMatrices random;
    for (int32_t round = 0; round < 100; ++round) {
        Matrix4x4 a = random.general();
        // Only the last column's first three elements are cleared. Element 15 keeps its random
        // value of 3 to 5, so the result still has to include it as a factor.
        a.m[3] = a.m[7] = a.m[11] = 0;
        const double det = toEigen(a).determinant();
        EXPECT_NEAR(Matrix4x4::determinant(a), det, 1e-5 * std::fabs(det));
        EXPECT_NEAR(Matrix4x4::legacyDeterminant(a), -det, 1e-5 * std::fabs(det));
    }
    const Matrix4x4 diagonal = elements({2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1});
    // Small integers are exact in float, so plain equality will do: 2 × 3 × 4 × 1.
    EXPECT_EQ(Matrix4x4::determinant(diagonal), 24.0f);
    EXPECT_EQ(Matrix4x4::legacyDeterminant(diagonal), -24.0f);
    EXPECT_EQ(Matrix4x4::legacyDeterminant(Matrix4x4{}), -1.0f);
}

TEST(Matrix4x4Judged, DecompositionsRecomposeTheMatrixEigenBuilt)
{
    RandomMatrices random;
    for (int32_t round = 0; round < 100; ++round) {
        // Positive scales leave no doubt about signs, so they can be compared directly. The bounds
        // below suit scales away from 1: decompose records 1.0009 as 1, a difference far above
        // 1e-5.
        const Eigen::Vector3d scale(random.value(0.5, 3), random.value(0.5, 3), random.value(0.5, 3));
        const Eigen::Quaterniond q = random.rotation();
        const Eigen::Vector3d t(random.value(-100, 100), random.value(-100, 100), random.value(-100, 100));
        const Matrix4x4 m = fromEigen(composed(scale, q, t));

        Vector4 translation, euler;
        Matrix4x4 rotation;
        Scale3 s;
        ASSERT_TRUE(Matrix4x4::decompose(m, translation, rotation, s));
        EXPECT_NEAR(s.x, scale.x(), 1e-5 * scale.x());
        EXPECT_NEAR(s.y, scale.y(), 1e-5 * scale.y());
        EXPECT_NEAR(s.z, scale.z(), 1e-5 * scale.z());
        expectNear(rotation, rowRotation(q), 1e-5);
        // Looser than the scales, since the translation reaches 100 and this bound is absolute.
        EXPECT_NEAR(translation.x, t.x(), 1e-4);
        EXPECT_NEAR(translation.z, t.z(), 1e-4);

        // The Euler angles rebuild the rotation as x, then y, then z.
        euler = Matrix4x4::eulerFromRotation(rotation);
        Matrix4x4 rebuilt;
        // Axes 0, 1 and 2 are x, y and z. The later calls pass false so that their turn is
        // appended to the matrix built so far.
        Matrix4x4::rotateAboutAxis(rebuilt, 0, true, euler.x);
        Matrix4x4::rotateAboutAxis(rebuilt, 1, false, euler.y);
        Matrix4x4::rotateAboutAxis(rebuilt, 2, false, euler.z);
        expectNear(rebuilt, rowRotation(q), 1e-5);

        // The quaternion of the rotation is Eigen's, up to its sign.
        const Vector4 quaternion = Matrix4x4::toQuaternion(rotation, true);
        // q and -q describe the same turn, so Eigen's quaternion is flipped where needed before
        // the parts are compared.
        const double sign = (quaternion.w * q.w() + quaternion.x * q.x() < 0) ? -1 : 1;
        EXPECT_NEAR(quaternion.x, sign * q.x(), 1e-5);
        EXPECT_NEAR(quaternion.y, sign * q.y(), 1e-5);
        EXPECT_NEAR(quaternion.z, sign * q.z(), 1e-5);
        EXPECT_NEAR(quaternion.w, sign * q.w(), 1e-5);
    }
}

// Turned about x, then y, then z, in degrees.
Eigen::Quaterniond turnedXYZ(double x, double y, double z)
{
    const double toRadians = M_PI / 180;
    // Eigen's product applies its right factor first, so the turn about x stands last.
    return Eigen::Quaterniond(Eigen::AngleAxisd(z * toRadians, Eigen::Vector3d::UnitZ())
                              * Eigen::AngleAxisd(y * toRadians, Eigen::Vector3d::UnitY())
                              * Eigen::AngleAxisd(x * toRadians, Eigen::Vector3d::UnitX()));
}

// Beside the random rounds, the matrices where float arithmetic is hard
// pressed: each scale's size comes back, the rotation is proper, scale ×
// rotation rebuilds Eigen's matrix row by row, and the Euler angles rebuild
// the rotation. At 89.99° y's sine rounds to 1 in float, so the gimbal-lock
// angles answer, off by about cos y (1.7e-4).
TEST(Matrix4x4Judged, HardMatricesDecomposeAsEigenBuiltThem)
{
    struct Case {
        const char* what;
        Eigen::Vector3d scale;
        Eigen::Quaterniond q;
        double eulerTolerance;
    };
    // The tiny scales are hard on lengths: 1e-30 squared is 1e-60, which is 0 in single precision,
    // so a row's length cannot come from plain float squares.
    const Case cases[] = {
        {"near singular", {1, 1, 1e-6}, turnedXYZ(10, 20, 30), 1e-5},
        {"thin in two axes", {1e-4, 1, 1e-4}, turnedXYZ(-50, 35, 170), 1e-5},
        {"reflected in z", {2, 3, -1.5}, turnedXYZ(10, 20, 30), 1e-5},
        {"reflected in x", {-2, 3, 1.5}, turnedXYZ(40, -10, 5), 1e-5},
        {"the smallest display scales", {1.175494351e-36, 1.175494351e-36, 1}, turnedXYZ(0, 0, 10), 1e-5},
        {"tiny everywhere", {1e-30, 2e-30, 3e-30}, turnedXYZ(10, 20, 30), 1e-5},
        {"near gimbal lock", {1, 1, 1}, turnedXYZ(20, 89.99, 30), 1e-3},
        {"gimbal lock with a scale", {2, 2, 2}, turnedXYZ(20, 90, 30), 1e-5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const EMatrix expected = composed(c.scale, c.q, Eigen::Vector3d(5, -6, 7));
        Vector4 translation;
        Matrix4x4 rotation;
        Scale3 s;
        ASSERT_TRUE(Matrix4x4::decompose(fromEigen(expected), translation, rotation, s));
        const double sizes[3] = {s.x, s.y, s.z};
        // Only the sizes are compared, because a reflection's minus sign may come back on another
        // axis than the one it was built with. The row check below covers the signs.
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_NEAR(std::fabs(sizes[i]), std::fabs(c.scale[i]), 1e-5 * std::fabs(c.scale[i])) << "axis " << i;

        const Eigen::Matrix3d r = toEigen(rotation).block<3, 3>(0, 0);
        // A determinant of +1 means that no reflection is left in the rotation; it must have gone
        // into the scales.
        EXPECT_NEAR(r.determinant(), 1, 1e-5);
        // The rows are of unit length and perpendicular to one another.
        EXPECT_TRUE((r * r.transpose()).isApprox(Eigen::Matrix3d::Identity(), 1e-5));
        for (int32_t i = 0; i < 3; ++i) {
            // The signed scale is used here, so a sign on the wrong axis shows up unless the
            // rotation makes up for it.
            const Eigen::RowVector3d row = sizes[i] * r.row(i);
            // isApprox measures against the size of the rows themselves. A fixed bound of 1e-5
            // would accept anything for a row of length 1e-30.
            EXPECT_TRUE(row.isApprox(expected.block<1, 3>(i, 0), 1e-5)) << "row " << i;
        }
        EXPECT_NEAR(translation.y, -6, 1e-6);

        const Vector4 euler = Matrix4x4::eulerFromRotation(rotation);
        Matrix4x4 rebuilt;
        Matrix4x4::rotateAboutAxis(rebuilt, 0, true, euler.x);
        Matrix4x4::rotateAboutAxis(rebuilt, 1, false, euler.y);
        Matrix4x4::rotateAboutAxis(rebuilt, 2, false, euler.z);
        // Compared with the rotation decompose returned and not with c.q, since the two may differ
        // for a reflected matrix.
        expectNear(rebuilt, toEigen(rotation), c.eulerTolerance);
    }
}

TEST(Matrix4x4Judged, SkewedMatricesRecomposeFromTheirFiveFactors)
{
    RandomMatrices random;
    for (int32_t round = 0; round < 50; ++round) {
        Matrix4x4 m = random.general();
        // Scale, rotation, skews and translation have no projective part, so the last column must
        // be 0, 0, 0, 1 for their product to equal m.
        m.m[3] = m.m[7] = m.m[11] = 0;
        m.m[15] = 1;
        Vector4 translation;
        Matrix4x4 skewA, skewB, rotation;
        Scale3 s;
        ASSERT_TRUE(Matrix4x4::decomposeWithSkew(m, translation, skewA, skewB, rotation, s));
        EMatrix scale = EMatrix::Identity();
        scale.diagonal().head<3>() = Eigen::Vector3d(s.x, s.y, s.z);
        EMatrix t = EMatrix::Identity();
        t.block<1, 3>(3, 0) = Eigen::RowVector3d(translation.x, translation.y, translation.z);
        // Products do not commute, so this order is part of what decomposeWithSkew promises:
        // scale, rotation, skew B, skew A, translation.
        const EMatrix rebuilt = scale * toEigen(rotation) * toEigen(skewB) * toEigen(skewA) * t;
        expectNear(m, rebuilt, 1e-4);
    }
}

TEST(Matrix4x4Judged, VectorsAndPointsTransformAsEigenMultiplies)
{
    RandomMatrices random;
    const Matrix4x4 m = random.general();
    std::vector<Vector4> in(64);
    // w varies from 0 to 2, so the translation row enters with different weights.
    for (Vector4& v : in)
        v = {float(random.value(-50, 50)), float(random.value(-50, 50)), float(random.value(-50, 50)),
             float(random.value(0, 2))};
    std::vector<Vector4> out(in.size());
    Matrix4x4::transformVectors(m, out.data(), in.data(), int32_t(in.size()));
    for (size_t i = 0; i < in.size(); ++i) {
        const Eigen::RowVector4d e = Eigen::RowVector4d(in[i].x, in[i].y, in[i].z, in[i].w) * toEigen(m);
        EXPECT_NEAR(out[i].x, e(0), 1e-4 * std::max(1.0, std::fabs(e(0))));
        EXPECT_NEAR(out[i].w, e(3), 1e-4 * std::max(1.0, std::fabs(e(3))));
        // transformPoint takes w as 1, so the translation row is added whole, whatever w the
        // vector has.
        const Vector4 point = Matrix4x4::transformPoint(m, in[i].x, in[i].y, in[i].z);
        const Eigen::RowVector4d p = Eigen::RowVector4d(in[i].x, in[i].y, in[i].z, 1) * toEigen(m);
        EXPECT_NEAR(point.y, p(1), 1e-4 * std::max(1.0, std::fabs(p(1))));
    }
    // In place, and nothing for no count.
    std::vector<Vector4> same = in;
    Matrix4x4::transformVectors(m, same.data(), same.data(), int32_t(same.size()));
    // Exact equality: the same inputs must pass through the same arithmetic, whether or not the
    // output overwrites them.
    EXPECT_EQ(same[7].z, out[7].z);
    std::vector<Vector4> untouched(1, Vector4{9, 9, 9, 9});
    Matrix4x4::transformVectors(m, untouched.data(), in.data(), 0);
    Matrix4x4::transformVectors(m, untouched.data(), in.data(), -1);
    EXPECT_EQ(untouched[0].x, 9);
}

TEST(Matrix4x4, ProductsIntoAnOperandEqualASeparateDestination)
{
    RandomMatrices random;
    const Matrix4x4 a = random.general();
    const Matrix4x4 b = random.general();
    Matrix4x4 separate;
    Matrix4x4::multiply(separate, a, b);
    Matrix4x4 intoA = a;
    // A product stored element by element into its own operand would compute later elements from
    // overwritten ones, so multiply must hold its inputs until it is done.
    Matrix4x4::multiply(intoA, intoA, b);
    Matrix4x4 intoB = b;
    Matrix4x4::multiply(intoB, a, intoB);
    EXPECT_EQ(intoA.m, separate.m);
    EXPECT_EQ(intoB.m, separate.m);
}

TEST(Matrix4x4, SingularMatricesDoNotInvertAndTheIdentityInvertsExactly)
{
    // In turn: a row of zeros, a column of zeros, a second row twice the first, and nothing but
    // zeros.
    const std::vector<Matrix4x4> singular{
        elements({1, 2, 3, 4, 0, 0, 0, 0, 5, 6, 7, 8, 9, 1, 2, 3}),
        elements({1, 0, 3, 4, 2, 0, 1, 0, 5, 0, 7, 8, 9, 0, 2, 3}),
        elements({1, 2, 3, 4, 2, 4, 6, 8, 5, 6, 7, 8, 9, 1, 2, 3}),
        Matrix4x4{{0}},
    };
    for (const Matrix4x4& m : singular) {
        Matrix4x4 copy = m;
        EXPECT_FALSE(Matrix4x4::invert(copy));
        // A failed inversion leaves the matrix as it was, so a caller can go on using it.
        EXPECT_EQ(copy.m, m.m);
    }
    Matrix4x4 identity;
    EXPECT_TRUE(Matrix4x4::invert(identity));
    EXPECT_EQ(identity.m, Matrix4x4{}.m);
}

TEST(Matrix4x4, ReflectionsKeepARightHandedRotationAndScalesNearOneSnap)
{
    Vector4 translation;
    Matrix4x4 rotation;
    Scale3 s;
    ASSERT_TRUE(Matrix4x4::decompose(elements({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1}), translation,
                                     rotation, s));
    EXPECT_EQ(s.x, 1);
    EXPECT_EQ(s.y, 1);
    // The reflection is carried by the z scale, which leaves the rotation as the identity.
    EXPECT_EQ(s.z, -1);
    EXPECT_EQ(rotation.m, Matrix4x4{}.m);

    struct Case {
        float scale;
        float recorded;
    };
    // Scales less than 0.001 away from 1 are recorded as exactly 1 on either side; 1.001 is
    // already kept as it is.
    for (const Case& c : {Case{1.0009f, 1}, Case{0.9991f, 1}, Case{1.001f, 1.001f}, Case{2, 2}}) {
        ASSERT_TRUE(Matrix4x4::decompose(elements({c.scale, 0, 0, 0, 0, c.scale, 0, 0, 0, 0, c.scale, 0, 0, 0, 0, 1}),
                                         translation, rotation, s));
        EXPECT_EQ(s.x, c.recorded) << c.scale;
        EXPECT_EQ(s.z, c.recorded) << c.scale;
    }
    // With a z scale of 0 the third row has no direction, so no rotation can be read from it.
    Matrix4x4 flat = elements({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1});
    EXPECT_FALSE(Matrix4x4::decompose(flat, translation, rotation, s));
}

TEST(Matrix4x4, GimbalLockTakesTheFallbackAngles)
{
    Matrix4x4 aboutY;
    Matrix4x4::rotateAboutAxis(aboutY, 1, true, M_PI / 2);
    Vector4 euler = Matrix4x4::eulerFromRotation(aboutY);
    EXPECT_FLOAT_EQ(euler.y, float(M_PI / 2));
    EXPECT_EQ(euler.z, 0);
    EXPECT_NEAR(euler.x, 0, 1e-6);

    // Turned about x and z at the lock the two turns are one: x carries it.
    Matrix4x4 locked;
    // At the lock the turn about z works against the one about x: 0.3 and 0.2 leave about 0.1 for
    // euler.x.
    Matrix4x4::rotateAboutAxis(locked, 0, true, 0.3);
    Matrix4x4::rotateAboutAxis(locked, 1, false, M_PI / 2);
    Matrix4x4::rotateAboutAxis(locked, 2, false, 0.2);
    euler = Matrix4x4::eulerFromRotation(locked);
    EXPECT_EQ(euler.z, 0);
    Matrix4x4 rebuilt;
    Matrix4x4::rotateAboutAxis(rebuilt, 0, true, euler.x);
    // No turn about z follows, as euler.z is 0.
    Matrix4x4::rotateAboutAxis(rebuilt, 1, false, euler.y);
    expectNear(rebuilt, toEigen(locked), 1e-5);
}

TEST(Matrix4x4, SlerpIsLinearNearOneAndTakesTheShorterWay)
{
    const Vector4 q1{0, 0, 0, 1};
    const float angle = std::acos(0.995f);
    const Vector4 q2{std::sin(angle), 0, 0, 0.995f};
    // The two are close enough for a straight blend: w is 0.5 + 0.4975 = 0.9975, where a true
    // slerp would give about 0.99875. The result is therefore slightly shorter than a unit
    // quaternion.
    Vector4 half = quaternionSlerp(q1, q2, 0.5f);
    EXPECT_FLOAT_EQ(half.x, 0.5f * q2.x);
    EXPECT_FLOAT_EQ(half.w, 0.5f + 0.5f * 0.995f);

    const Vector4 far{0, 0, 1, 0};
    const Vector4 q3{0, 0, -0.6f, -0.8f};
    half = quaternionSlerp(far, q3, 0);
    EXPECT_FLOAT_EQ(half.z, 1);
    // The dot product of far and q3 is -0.6, so q3 is negated to take the shorter way, and the end
    // point comes out as (0, 0, 0.6, 0.8).
    half = quaternionSlerp(far, q3, 1);
    EXPECT_FLOAT_EQ(half.z, 0.6f);
    EXPECT_FLOAT_EQ(half.w, 0.8f);

    const Vector4 identity = Matrix4x4::toQuaternion(Matrix4x4{}, true);
    EXPECT_EQ(identity.x, 0);
    EXPECT_EQ(identity.w, 1);

    Vector4 axis;
    double turn = 0;
    // The identity turns about no axis in particular; the call must still return a defined one
    // without dividing by the zero sine.
    quaternionToAxisAngle(identity, axis, turn);
    EXPECT_EQ(turn, 0);
    EXPECT_EQ(axis.x, 0);
    EXPECT_EQ(axis.w, 1);
}

TEST(Matrix4x4, PointingAlongTheUpVectorFailsAndLeavesTheMatrix)
{
    Matrix4x4 m;
    Matrix4x4::translate(m, true, 0, 0, 10);
    const Matrix4x4 before = m;
    // Seen from (0, 0, 10) the target at the origin lies along z, parallel to the up vector, so no
    // sideways axis can be derived.
    EXPECT_FALSE(Matrix4x4::pointAt(m, {0, 0, 0, 1}, {0, 0, 1, 0}));
    EXPECT_EQ(m.m, before.m);
    // Here the target is the matrix's own position, which leaves no direction to point in.
    EXPECT_FALSE(Matrix4x4::pointAt(m, {0, 0, 10, 1}, {0, 1, 0, 0}));
    EXPECT_EQ(m.m, before.m);

    // Turned towards the target: its z row runs from the target to the
    // translation, which stays.
    ASSERT_TRUE(Matrix4x4::pointAt(m, {10, 0, 10, 1}, {0, 1, 0, 0}));
    // (0, 0, 10) - (10, 0, 10) = (-10, 0, 0), which has the unit form (-1, 0, 0).
    EXPECT_NEAR(m.m[8], -1, 1e-6);
    EXPECT_NEAR(m.m[10], 0, 1e-6);
    EXPECT_EQ(m.m[14], 10);
}

TEST(Matrix4x4, BuildersAndTheirLimits)
{
    Matrix4x4 m;
    Matrix4x4::translate(m, true, 1, 2, 3);
    const Matrix4x4 before = m;
    // Axes outside 0 to 2 are ignored and the matrix stays as it is.
    Matrix4x4::rotateAboutAxis(m, 3, false, 1);
    Matrix4x4::prependAxisRotation(m, -1, 1);
    EXPECT_EQ(m.m, before.m);

    // About the x vector as about the x axis.
    Matrix4x4 aboutVector, aboutAxis;
    Matrix4x4::rotateAboutVector(aboutVector, {1, 0, 0, 1}, true, 0.7);
    Matrix4x4::rotateAboutAxis(aboutAxis, 0, true, 0.7);
    expectNear(aboutVector, toEigen(aboutAxis), 1e-7);

    Vector4 v{3, 0, 4, 10};
    // The length is taken from x, y and z only, here 5, but w is divided by it too: 10 / 5 = 2.
    Vector4::normalize(v);
    EXPECT_FLOAT_EQ(v.x, 0.6f);
    EXPECT_EQ(v.y, 0);
    EXPECT_FLOAT_EQ(v.z, 0.8f);
    EXPECT_FLOAT_EQ(v.w, 2);
    Vector4 zero{0, 0, 0, 5};
    Vector4::normalize(zero);
    EXPECT_EQ(zero.w, 5);

    Matrix4x4 scaled;
    // One scale too close to 0 rejects the whole call, and the other two are not applied either.
    EXPECT_FALSE(Matrix4x4::prependScale(scaled, true, 1, 0.000001f, 1));
    EXPECT_EQ(scaled.m, Matrix4x4{}.m);
    EXPECT_TRUE(Matrix4x4::prependScale(scaled, true, 2, 3, 4));
    EXPECT_EQ(scaled.m[10], 4);

    // The perspective maps (x, y, z) to (x cot, y cot hw / hh, z, z).
    Matrix4x4 perspective;
    // Half of the 90 degree angle has a cotangent of 1, so the focal length is 1000 × 1, x stays
    // 10, and y is multiplied by 1000 / 500 = 2.
    const float focal = Matrix4x4::perspective(perspective, true, 1000, 500, M_PI / 2);
    EXPECT_FLOAT_EQ(focal, 1000);
    const Vector4 p = Matrix4x4::transformPoint(perspective, 10, 20, 30);
    EXPECT_FLOAT_EQ(p.x, 10);
    EXPECT_FLOAT_EQ(p.y, 40);
    EXPECT_EQ(p.w, 30);
    int32_t device[3];
    // The perspective gives (10, 40, 30, 30), and dividing by w leaves 0.33, 1.33 and 1, which
    // become 0, 1 and 1.
    Matrix4x4::projectPoint(Matrix4x4{}, 10, 20, 30, device, &perspective);
    EXPECT_EQ(device[0], 0);
    EXPECT_EQ(device[1], 1);
    EXPECT_EQ(device[2], 1);
    int32_t pixel[2];
    Matrix4x4 half;
    Matrix4x4::scale(half, true, 0.5f, 0.5f, 1);
    // 2.5 and 1.5 both become 2, as ties go to the even integer.
    Matrix4x4::projectPixel(half, 5, 3, pixel, nullptr);
    EXPECT_EQ(pixel[0], 2);
    EXPECT_EQ(pixel[1], 2);
}

TEST(Matrix4x4, InterpolationKeepsNoScale)
{
    Matrix4x4 from;
    Matrix4x4::scale(from, true, 2, 2, 2);
    Matrix4x4 to;
    Matrix4x4::rotateAboutAxis(to, 2, true, M_PI / 2);
    Matrix4x4::scale(to, false, 3, 3, 3);
    // Appended after the scale, so the move stays 10, 20, 30 and is not tripled.
    Matrix4x4::translate(to, false, 10, 20, 30);
    // The result replaces from. At 1 it takes the rotation and translation of to, but neither the
    // scale of 2 nor that of 3.
    Matrix4x4::interpolate(from, to, 1);
    for (int32_t row = 0; row < 3; ++row) {
        const float* r = &from.m[4 * row];
        EXPECT_NEAR(r[0] * r[0] + r[1] * r[1] + r[2] * r[2], 1, 1e-6) << row;
        EXPECT_EQ(r[3], 0);
    }
    // The quarter turn about z takes the x axis to positive y.
    EXPECT_GT(from.m[1], 0);
    EXPECT_EQ(from.m[12], 10);
    EXPECT_EQ(from.m[14], 30);
    EXPECT_EQ(from.m[15], 1);
}

} // namespace
} // namespace coreplayer
