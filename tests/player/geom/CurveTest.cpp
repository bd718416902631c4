// Curve bounds, subdivision, bends and ray crossings in integer units.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "player/geom/Curve.h"

namespace coreplayer {
namespace {

CURVE curveOf(int32_t x0, int32_t y0, int32_t cx, int32_t cy, int32_t x1, int32_t y1)
{
    CURVE c;
    CURVE::set(c, SPOINT{x0, y0}, SPOINT{cx, cy}, SPOINT{x1, y1});
    return c;
}

CURVE lineOf(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    CURVE c;
    CURVE::setLine(c, SPOINT{x0, y0}, SPOINT{x1, y1});
    return c;
}

void expectRect(const SRECT& r, int32_t xmin, int32_t xmax, int32_t ymin, int32_t ymax)
{
    EXPECT_EQ(r.xmin, xmin);
    EXPECT_EQ(r.xmax, xmax);
    EXPECT_EQ(r.ymin, ymin);
    EXPECT_EQ(r.ymax, ymax);
}

TEST(CurveTest, LinesKeepTheirControlAtTheMidpoint)
{
    const CURVE line = lineOf(-3, 10, 4, -7);
    EXPECT_EQ(line.isLine, 1);
    // Arithmetic shifts: (-3 + 4) >> 1 = 0, (10 - 7) >> 1 = 1.
    EXPECT_EQ(line.control.x, 0);
    EXPECT_EQ(line.control.y, 1);
    CURVE fromFloats;
    CURVE::setLineFromFloats(fromFloats, FloatPoint{0.4f, 1.6f}, FloatPoint{3.0f, 2.0f});
    EXPECT_EQ(fromFloats.anchor1.x, 0);
    EXPECT_EQ(fromFloats.anchor1.y, 2);
    // lrintf(1.7) and lrintf(1.8).
    EXPECT_EQ(fromFloats.control.x, 2);
    EXPECT_EQ(fromFloats.control.y, 2);
    CURVE c;
    CURVE::setFromFloats(c, FloatPoint{0.5f, 1.5f}, FloatPoint{-2.5f, 2.49f}, FloatPoint{7.7f, -0.2f});
    EXPECT_EQ(c.isLine, 0);
    // Ties to even.
    EXPECT_EQ(c.anchor1.x, 0);
    EXPECT_EQ(c.anchor1.y, 2);
    EXPECT_EQ(c.control.x, -2);
    EXPECT_EQ(c.control.y, 2);
    EXPECT_EQ(c.anchor2.x, 8);
    EXPECT_EQ(c.anchor2.y, 0);
}

TEST(CurveTest, TightBoundsFollowTheCurveAndTheHullItsControl)
{
    const CURVE arch = curveOf(0, 0, 50, 100, 100, 0);
    expectRect(CURVE::tightBounds(arch), 0, 100, 0, 50);
    expectRect(CURVE::hullBounds(arch), 0, 100, 0, 100);
    struct Case {
        const char* what;
        CURVE curve;
        SRECT tight;
    };
    const std::vector<Case> cases{
        // Extremum in x only.
        {"sideways bulge", curveOf(0, 0, -60, 50, 0, 100), SRECT{-30, 0, 0, 100}},
        // Monotonic: the anchors bound it.
        {"monotonic", curveOf(0, 0, 10, 30, 100, 100), SRECT{0, 100, 0, 100}},
        {"control on an anchor", curveOf(0, 0, 0, 0, 100, 100), SRECT{0, 100, 0, 100}},
        // The extremum at t = 1/3 lies 10 above the top anchor.
        {"asymmetric", curveOf(0, 0, 30, -30, 90, 30), SRECT{0, 90, -10, 30}},
        {"line ignores its control", lineOf(5, 9, -5, -9), SRECT{-5, 5, -9, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectRect(CURVE::tightBounds(c.curve), c.tight.xmin, c.tight.xmax, c.tight.ymin, c.tight.ymax);
    }
}

TEST(CurveTest, SplittingKeepsTheCurveAndItsKind)
{
    const CURVE c = curveOf(0, 0, 100, 200, 300, 0);
    CURVE first, second;
    CURVE::splitHalf(c, first, second);
    EXPECT_EQ(first.control.x, 50);
    EXPECT_EQ(first.control.y, 100);
    EXPECT_EQ(first.anchor2.x, 125);
    EXPECT_EQ(first.anchor2.y, 100);
    EXPECT_EQ(second.anchor1.x, 125);
    EXPECT_EQ(second.control.x, 200);
    EXPECT_EQ(second.control.y, 100);
    EXPECT_EQ(second.anchor2.x, 300);
    // Arithmetic shifts round towards minus infinity.
    CURVE::splitHalf(lineOf(-1, -1, -4, 2), first, second);
    EXPECT_EQ(first.isLine, 1);
    EXPECT_EQ(second.isLine, 1);
    EXPECT_EQ(first.anchor2.x, -3);
    EXPECT_EQ(first.anchor2.y, 0);
    // At a quarter: (1-t)²·p0 + 2t(1-t)·p1 + t²·p2 = 0.375·200 = 75 in y.
    CURVE::splitAt(c, 0x4000, first, second);
    EXPECT_EQ(first.control.x, 25);
    EXPECT_EQ(first.control.y, 50);
    EXPECT_EQ(first.anchor2.x, 56);
    EXPECT_EQ(first.anchor2.y, 75);
    EXPECT_EQ(second.anchor1.y, 75);
    EXPECT_EQ(second.control.x, 150);
    EXPECT_EQ(second.control.y, 150);
    CURVE back;
    CURVE::reversed(c, back);
    EXPECT_EQ(back.anchor1.x, 300);
    EXPECT_EQ(back.anchor2.x, 0);
    CURVE::reverse(back);
    EXPECT_EQ(back.anchor1.x, 0);
    EXPECT_EQ(back.control.y, 200);
}

TEST(CurveTest, DeviationAndSharpness)
{
    EXPECT_EQ(CURVE::deviation(lineOf(0, 0, 100, 0)), 0);
    // Midpoint (50, 0) to control (50, 10).
    EXPECT_EQ(CURVE::deviation(curveOf(0, 0, 50, 10, 100, 0)), 10);
    // A deviation of 10 is sharp only when more than half the chord.
    EXPECT_FALSE(CURVE::isSharp(curveOf(0, 0, 50, 10, 100, 0)));
    EXPECT_TRUE(CURVE::isSharp(curveOf(0, 0, 9, 10, 18, 0)));
    EXPECT_FALSE(CURVE::isSharp(curveOf(0, 0, 3, 6, 6, 0)));
    EXPECT_FALSE(CURVE::isSharp(lineOf(0, 0, 1, 50)));
}

TEST(CurveTest, CrossingsOfTheRayToTheRight)
{
    struct Case {
        const char* what;
        CURVE curve;
        SPOINT point;
        uint16_t crossings;
    };
    const CURVE vertical = lineOf(10, 0, 10, 100);
    const CURVE arch = curveOf(0, 0, 50, 200, 100, 0);
    const std::vector<Case> cases{
        {"from the left", vertical, {0, 0}, 1},
        // Rows are half-open: the bottom row is not crossed.
        {"at the bottom row", vertical, {0, 100}, 0},
        {"from the right", vertical, {20, 50}, 0},
        {"above", vertical, {0, -1}, 0},
        // A piece wholly right of the point counts by its chord: the
        // arch's two legs cancel.
        {"arch from the left", arch, {-10, 50}, 0},
        {"arch from inside", arch, {50, 50}, 1},
        {"arch below its bottom", arch, {50, 120}, 0},
        {"horizontal", lineOf(0, 5, 100, 5), {-5, 5}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CURVE::countCrossings(c.curve, c.point, 0), c.crossings);
    }
}

TEST(CurveTest, RemapCarriesTheLongerControlOffset)
{
    // The control lies farther from anchor1, so it keeps its offset from
    // there, doubled with the chord and not turned with it.
    const CURVE c = curveOf(0, 0, 90, 10, 100, 0);
    const CURVE moved = CURVE::remap(c, SPOINT{0, 0}, SPOINT{0, 200});
    EXPECT_EQ(moved.isLine, 0);
    EXPECT_EQ(moved.anchor2.y, 200);
    EXPECT_EQ(moved.control.x, 180);
    EXPECT_EQ(moved.control.y, 20);
    // Ties go to anchor2 as well; a chord of length 0 keeps the scale.
    const CURVE point = curveOf(5, 5, 5, 9, 5, 5);
    const CURVE movedPoint = CURVE::remap(point, SPOINT{0, 0}, SPOINT{1, 1});
    EXPECT_EQ(movedPoint.control.x, 1);
    EXPECT_EQ(movedPoint.control.y, 5);
    // Onto a single point the control collapses onto it.
    const CURVE collapsed = CURVE::remap(c, SPOINT{7, 7}, SPOINT{7, 7});
    EXPECT_EQ(collapsed.control.x, 7);
    EXPECT_EQ(collapsed.control.y, 7);
}

} // namespace
} // namespace coreplayer
