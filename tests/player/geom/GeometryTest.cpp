// Points, rectangles, matrices and colours, with the rounding the display's
// drawing, bounds and hit tests rely on.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "player/geom/ArgbColor.h"
#include "player/geom/FixedPoint.h"
#include "player/geom/Matrix.h"

namespace coreplayer {
namespace {

// Checks the fixed-point, point, rectangle, matrix and colour helpers against values worked out by
// hand, mostly where rounding, clamping or an empty input decides the result. Matrices are built
// in fixed form, where 0x10000 is 1, or in float form; the form says how a to d are to be read,
// while tx and ty are integers in both. Some matrix calls convert their operands to a common form
// in place, so those tests pass named matrices and look at the operands afterwards.
MATRIX fixedMatrix(int32_t a, int32_t b, int32_t c, int32_t d, int32_t tx, int32_t ty)
{
    return MATRIX{a, b, c, d, tx, ty, MATRIX::kFixed};
}

MATRIX floatMatrix(float a, float b, float c, float d, int32_t tx, int32_t ty)
{
    MATRIX m;
    // Nothing else here sets the form, so setFloats has to mark the matrix as float as well as
    // store the four values.
    m.setFloats(a, b, c, d);
    m.tx = tx;
    m.ty = ty;
    return m;
}

TEST(FixedPoint, DivisionRoundsHalvesAwayFromZeroAndSaturates)
{
    struct Case {
        int32_t x, y, expected;
    };
    // Quotients are in units of 1/65536: 2 / 3 is 43690.67 and rounds to 0xaaab. 0x8000 / 1 would
    // need 0x80000000, one more than int32_t holds, so it saturates. A zero divisor gives 0.
    const std::vector<Case> cases{
        {1, 0, 0},
        {-3, 2, -0x18000},
        {3, 2, 0x18000},
        {1, 3, 0x5555},
        {2, 3, 0xaaab},
        {0x8000, 1, 0x7fffffff},
        {-0x8001, 1, INT32_MIN},
        {INT32_MIN, -1, 0x7fffffff},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fixedDiv(c.x, c.y), c.expected) << c.x << " / " << c.y;
    // 1.5 × 1.5 = 2.25, which is 0x24000.
    EXPECT_EQ(fixedMul(0x18000, 0x18000), 0x24000);
    EXPECT_EQ(fixedMul(-1, 0x8000), 0) << "halves round up";
}

TEST(SPoint, ApproximateLengths)
{
    struct Case {
        SPOINT v;
        int32_t expected;
    };
    // The magnitude of INT32_MIN does not fit int32_t and saturates. The true length of (-20000,
    // 3000) is 20223.75, so 20224 is the nearest integer.
    const std::vector<Case> cases{
        {{3, 4}, 5},
        {{0, 0}, 0},
        {{INT32_MIN, 0}, 0x7fffffff},
        {{0, -1000}, 1000},
        {{1000, 1000}, 1414},
        {{-20000, 3000}, 20224},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SPOINT::approxLength(c.v), c.expected) << c.v.x << ", " << c.v.y;
    // The larger part plus half the smaller, 40 + 15 = 55, where the true length is 50.
    EXPECT_EQ(SPOINT::octagonalLength(SPOINT{30, -40}), 55);
    SPOINT v{30, 40};
    SPOINT::setLength(v, 100);
    EXPECT_EQ(v.x, 60);
    EXPECT_EQ(v.y, 80);
    SPOINT zero{};
    // A zero vector has no direction to stretch, so it stays zero.
    SPOINT::setLength(zero, 100);
    EXPECT_EQ(zero.x, 0);
}

TEST(SRect, CornersAndMiddles)
{
    // The fields run xmin, xmax, ymin, ymax. The middle of y is 10.5 and comes out as 10.
    const SRECT r{-10, 30, 0, 21};
    struct Case {
        int32_t index;
        SPOINT expected;
    };
    // 0 to 3 go round the corners from (xmin, ymax), 4 to 7 are the middles of the edges starting
    // at ymax, and an index outside these, such as 9 or -1, gives the centre.
    const std::vector<Case> cases{{0, {-10, 21}}, {1, {30, 21}}, {2, {30, 0}}, {3, {-10, 0}}, {4, {10, 21}},
                                  {5, {30, 10}},  {6, {10, 0}},  {7, {-10, 10}}, {9, {10, 10}}, {-1, {10, 10}}};
    for (const Case& c : cases) {
        const SPOINT p = SRECT::getCorner(r, c.index);
        EXPECT_EQ(p.x, c.expected.x) << c.index;
        EXPECT_EQ(p.y, c.expected.y) << c.index;
    }
}

TEST(SRect, MapEdgesScalesEachEdgesMove)
{
    SRECT r{0, 50, 0, 100};
    // Between the two rectangles the left edge moves by 10 and the right one by 20. r is half as
    // wide as the first, so its edges move by 5 and 10.
    SRECT::mapEdges(r, SRECT{0, 100, 0, 100}, SRECT{10, 120, 0, 100});
    EXPECT_EQ(r.xmin, 5);
    EXPECT_EQ(r.xmax, 60);
    EXPECT_EQ(r.ymax, 100);
}

TEST(SRect, IntersectionOverlapsTouchingEdgesAndKeepsEmpty)
{
    struct Case {
        SRECT a;
        SRECT b;
        SRECT expected;
    };
    // All four fields are compared with this one, so an empty result must have exactly the default
    // form and not merely crossed edges.
    const SRECT empty;
    // Edges are inclusive: rectangles sharing only x = 50 and y = 40 meet in a rectangle of no
    // size, which is not empty, while the gap from 50 to 51 gives the empty one.
    const std::vector<Case> cases{
        {{0, 50, 0, 40}, {20, 80, -10, 30}, {20, 50, 0, 30}},
        {{0, 50, 0, 40}, {50, 80, 40, 60}, {50, 50, 40, 40}},
        {{0, 50, 0, 40}, {51, 80, 0, 40}, empty},
        {{0, 50, 0, 40}, empty, empty},
        {empty, {0, 50, 0, 40}, empty},
    };
    for (const Case& c : cases) {
        SRECT out = c.a;
        // The output is also the first operand, so the call has to cope with overwriting what it
        // reads.
        SRECT::intersect(out, out, c.b);
        EXPECT_EQ(out.xmin, c.expected.xmin) << c.a.xmin << " " << c.b.xmin;
        EXPECT_EQ(out.xmax, c.expected.xmax);
        EXPECT_EQ(out.ymin, c.expected.ymin);
        EXPECT_EQ(out.ymax, c.expected.ymax);
    }
}

TEST(Matrix, TransformRectOrdersMirroredEdgesAndKeepsEmpty)
{
    const SRECT r{100, 300, -40, 60};
    SRECT out;
    MATRIX mirror = fixedMatrix(-0x10000, 0, 0, 0x10000, 1000, 5);
    // x becomes 1000 - x, which turns 100..300 into 900..700; the edges must be swapped to keep
    // xmin below xmax.
    MATRIX::transformRect(mirror, r, out);
    EXPECT_EQ(out.xmin, -300 + 1000);
    EXPECT_EQ(out.xmax, -100 + 1000);
    EXPECT_EQ(out.ymin, -35);
    EXPECT_EQ(out.ymax, 65);
    MATRIX floatMirror = floatMatrix(-1, 0, 0, 2, 1000, 0);
    MATRIX::transformRect(floatMirror, r, out);
    EXPECT_EQ(out.xmin, 700);
    EXPECT_EQ(out.ymax, 120);
    SRECT empty;
    // The empty rectangle keeps its marker value: neither the mirroring nor the move of 1000 is
    // applied to it.
    MATRIX::transformRect(mirror, empty, out);
    EXPECT_TRUE(out.isEmpty());
    EXPECT_EQ(out.ymax, SRECT::kEmpty);
    MATRIX rotated = fixedMatrix(0, 0x10000, -0x10000, 0, 0, 0);
    // With b = 1 and c = -1 the new x is -y and the new y is x, so y's range -40..60 becomes the x
    // range -60..40.
    MATRIX::transformRect(rotated, r, out);
    EXPECT_EQ(out.xmin, -60);
    EXPECT_EQ(out.xmax, 40);
    EXPECT_EQ(out.ymin, 100);
    EXPECT_EQ(out.ymax, 300);
}

TEST(Matrix, InvertFixedFloatAndSingular)
{
    MATRIX inverse;
    ASSERT_TRUE(MATRIX::invert(fixedMatrix(0x20000, 0, 0, 0x20000, 100, 0), inverse, nullptr));
    EXPECT_EQ(inverse.a, 0x8000);
    EXPECT_EQ(inverse.d, 0x8000);
    // The move is undone after the scale: -100 × 0.5 = -50.
    EXPECT_EQ(inverse.tx, -50);
    EXPECT_EQ(inverse.form, MATRIX::kFixed);

    // A rotation by 90 degrees and a move: the inverse maps the move back.
    ASSERT_TRUE(MATRIX::invert(fixedMatrix(0, 0x10000, -0x10000, 0, 200, 300), inverse, nullptr));
    SPOINT p;
    MATRIX::transformPoint(inverse, SPOINT{200, 300}, p);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);

    ASSERT_TRUE(MATRIX::invert(floatMatrix(4, 0, 0, 0.5f, 40, 10), inverse, nullptr));
    EXPECT_EQ(inverse.fa(), 0.25f);
    EXPECT_EQ(inverse.fd(), 2.0f);
    EXPECT_EQ(inverse.tx, -10);
    EXPECT_EQ(inverse.ty, -20);

    // No scale in x, a determinant of 1e-40 that is too small to divide by, and proportional rows
    // with 1 × 4 - 2 × 2 = 0. A failed inversion still writes its output, as the identity.
    for (const MATRIX& singular : {fixedMatrix(0, 0, 0, 0x10000, 5, 5), floatMatrix(1e-40f, 0, 0, 1, 0, 0), floatMatrix(1, 2, 2, 4, 0, 0)}) {
        inverse.tx = 9;
        EXPECT_FALSE(MATRIX::invert(singular, inverse, nullptr));
        EXPECT_TRUE(MATRIX::isIdentity(inverse));
        EXPECT_EQ(inverse.form, MATRIX::kFixed) << "the identity of no player is fixed";
    }
}

TEST(Matrix, ConcatOfFixedAndFloatLeavesBothFloat)
{
    MATRIX fixed = fixedMatrix(0x20000, 0, 0, 0x20000, 10, 20);
    MATRIX real = floatMatrix(0.5f, 0, 0, 0.25f, 1, 2);
    MATRIX out;
    // The first operand acts first: its move of 10 is scaled by 0.5 and then moved by 1, giving 6.
    MATRIX::concat(fixed, real, out);
    EXPECT_TRUE(fixed.isFloat());
    EXPECT_TRUE(real.isFloat());
    EXPECT_EQ(out.fa(), 1.0f);
    EXPECT_EQ(out.fd(), 0.5f);
    EXPECT_EQ(out.tx, 1 + 5);
    EXPECT_EQ(out.ty, 2 + 5);

    MATRIX scale = fixedMatrix(0x20000, 0, 0, 0x20000, 0, 0);
    MATRIX move = fixedMatrix(0x10000, 0, 0, 0x10000, 7, 8);
    MATRIX::concat(scale, move, scale);
    EXPECT_EQ(scale.a, 0x20000);
    EXPECT_EQ(scale.tx, 7) << "out may be an operand";
}

TEST(Matrix, Predicates)
{
    EXPECT_FALSE(MATRIX::isRotatedOrSkewed(fixedMatrix(0, 0x10000, -0x10000, 0, 0, 0))) << "a quarter turn is axis-aligned";
    EXPECT_TRUE(MATRIX::isRotatedOrSkewed(fixedMatrix(0x10000, 5, 0, 0x10000, 0, 0)));
    // Off-diagonal values up to 16 / 65536 still count as none; 17 is too much.
    EXPECT_TRUE(MATRIX::isUprightScale(fixedMatrix(0x30000, 16, -16, 0x8000, 0, 0)));
    EXPECT_FALSE(MATRIX::isUprightScale(fixedMatrix(0x30000, 17, 0, 0x8000, 0, 0)));
    // The move of 500 does not count, only a to d do.
    EXPECT_TRUE(MATRIX::isNearIdentity(floatMatrix(1.0002f, 0, 0, 1, 500, 500)));
    EXPECT_FALSE(MATRIX::isNearIdentity(floatMatrix(1.001f, 0, 0, 1, 0, 0)));
    MATRIX fixed = fixedMatrix(0x10000, 0, 0, 0x10000, 0, 0);
    MATRIX real = floatMatrix(1, 0, 0, 1.0001f, 0, 0);
    // 1.0001 is about 6.6 fixed units above 1, within the 8 allowed.
    EXPECT_TRUE(MATRIX::equalWithin(fixed, real, 8));
    EXPECT_FALSE(real.isFloat()) << "m2 took m1's form";
    EXPECT_EQ(MATRIX::scaleLength(fixedMatrix(0x20000, 0, 0, 0x20000, 0, 0), 100), 200);
    // The scaled length would be far below 1, yet a length of 3 does not vanish: the result is 1.
    EXPECT_EQ(MATRIX::scaleLength(fixedMatrix(1, 0, 0, 1, 0, 0), 3), 1);
}

TEST(Matrix, MappingsBetweenRectanglesAndTriangles)
{
    MATRIX m;
    const SRECT from{0, 100, 0, 50};
    const SRECT to{10, 210, 20, 120};
    MATRIX::mapRect(from, to, m, nullptr);
    SRECT mapped;
    MATRIX::transformRect(m, from, mapped);
    EXPECT_EQ(mapped.xmin, to.xmin);
    EXPECT_EQ(mapped.xmax, to.xmax);
    EXPECT_EQ(mapped.ymin, to.ymin);
    EXPECT_EQ(mapped.ymax, to.ymax);

    const SPOINT t0[3] = {{0, 0}, {10, 0}, {0, 10}};
    const SPOINT t1[3] = {{5, 5}, {25, 5}, {5, 35}};
    // The second corner's offset goes from 10 to 20 in x and the third's from 10 to 30 in y, hence
    // 2 and 3; the first corner gives the move.
    MATRIX::fromTriangles(t0, t1, m);
    EXPECT_EQ(m.fa(), 2.0f);
    EXPECT_EQ(m.fd(), 3.0f);
    EXPECT_EQ(m.fb(), 0.0f);
    EXPECT_EQ(m.tx, 5);
    EXPECT_EQ(m.ty, 5);
}

TEST(Matrix, RotationDecompositionAndInterpolation)
{
    MATRIX rotation;
    MATRIX::setRotation(rotation, 90);
    // The cosine of 90 degrees is not exactly 0 in floating point, while the sine rounds to 1.
    EXPECT_NEAR(rotation.fa(), 0.0f, 1e-6);
    EXPECT_EQ(rotation.fb(), 1.0f);
    EXPECT_EQ(rotation.fc(), -1.0f);

    MATRIX scale, turn, both;
    MATRIX::setScaleFixed(0x20000, 0x30000, scale);
    // The fixed variant takes degrees in 16.16, hence the shift.
    MATRIX::setRotationFixed(30 << 16, turn);
    MATRIX::concat(scale, turn, both);
    SPOINT scales;
    int32_t angle = 0;
    // Starts as true so that the check below proves decompose wrote false.
    bool skewed = true;
    MATRIX::decompose(both, scales, angle, &skewed, 10);
    EXPECT_NEAR(scales.x, 0x20000, 64);
    EXPECT_NEAR(scales.y, 0x30000, 64);
    EXPECT_NEAR(angle, 30 << 16, 64);
    EXPECT_FALSE(skewed);
    // The rows (1, 0) and (0.5, 1) are not perpendicular, which no scale and turn can produce.
    MATRIX::decompose(fixedMatrix(0x10000, 0, 0x8000, 0x10000, 0, 0), scales, angle, &skewed, 8);
    EXPECT_TRUE(skewed);

    MATRIX m0 = fixedMatrix(0x10000, 0, 0, 0x10000, 0, 0);
    MATRIX m1 = floatMatrix(3, 0, 0, 1, 100, -100);
    MATRIX half;
    MATRIX::interpolate(m0, m1, 0x8000, half, nullptr);
    EXPECT_FALSE(m1.isFloat()) << "both took the fixed form of no player";
    EXPECT_EQ(half.a, 0x20000);
    EXPECT_EQ(half.d, 0x10000);
    EXPECT_EQ(half.tx, 50);
    EXPECT_EQ(half.ty, -50);
}

TEST(ArgbColor, PremultiplicationAndInterpolation)
{
    // k scales alpha like the colours: 0xff × 0x80 / 255 = 0x80, and 0x80 × 0x80 / 255 = 64.25
    // gives 0x40.
    EXPECT_EQ(premultiplyArgb(0xff808080, 0x80), 0x80404040u);
    EXPECT_EQ(premultiplyArgb(0x12345678, 0), 0u);
    EXPECT_EQ(premultiplyArgb(0x12345678, 0x1ff), 0x12345678u) << "k is the low 8 bits";
    // 0x40 × 255 / 0x80 = 127.5 is cut to 0x7f, so the round trip from 0x80 loses one.
    EXPECT_EQ(unpremultiplyArgb(0x80404040), 0x807f7f7fu);
    EXPECT_EQ(unpremultiplyArgb(0xff123456), 0xff123456u);
    EXPECT_EQ(unpremultiplyArgb(0), 0u);
    // Channels above their alpha clamp instead of spilling into the next one.
    EXPECT_EQ(unpremultiplyArgb(0x10ff2010), 0x10ffffffu);
    // A position below 0 is held at the first colour.
    EXPECT_EQ(interpolateRgba(0x11223344, 0x55667788, -5), 0x11223344u);
    EXPECT_EQ(interpolateRgba(0x11223344, 0x55667788, 0x10000), 0x55667788u);
    // Halves round up whichever way a channel runs: 0 to 0xff and 0xff to 0 both give 127.5, so
    // 0x80.
    EXPECT_EQ(interpolateRgba(0x00ff0080, 0xff000000, 0x8000), 0x80800040u);
    const uint16_t w0[4] = {0, 100, 200, 65535};
    const uint16_t w1[4] = {100, 0, 200, 0};
    uint16_t w[4];
    interpolateWords(w0, w1, 0x8000, w);
    EXPECT_EQ(w[0], 50);
    EXPECT_EQ(w[1], 50);
    EXPECT_EQ(w[3], 32768);
    // Whole turns are dropped: 540 - 360 = 180 degrees.
    EXPECT_DOUBLE_EQ(degreesToRadians(540), 3.141592653589793);
}

} // namespace
} // namespace coreplayer
