// Active edges: their stepping types, their position when activated below
// their first scan line, lines and curves stepped in fixed point and in
// floats against the exact path, tall and flat curves, the class of an
// edge, and rectangles moved between pixels and sub-pixels.

#include <gtest/gtest.h>

#include <cmath>

#include "player/render/raster/RColor.h"
#include "player/render/raster/REdge.h"

namespace coreplayer {
namespace {

REdge lineEdge(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    REdge edge;
    edge.x1 = x1;
    edge.y1 = y1;
    edge.x2 = x2;
    edge.y2 = y2;
    return edge;
}

REdge curveEdge(int32_t x1, int32_t y1, int32_t cx, int32_t cy, int32_t x2, int32_t y2)
{
    REdge edge = lineEdge(x1, y1, x2, y2);
    edge.cx = cx;
    edge.cy = cy;
    edge.isLine = false;
    return edge;
}

// The exact x of a y-monotone quadratic at height y.
double curveXAt(const REdge& e, double y)
{
    const double a = e.y1 - 2.0 * e.cy + e.y2, b = 2.0 * (e.cy - e.y1), c = e.y1 - y;
    double t;
    if (std::fabs(a) < 1e-9) {
        t = -c / b;
    } else {
        const double root = std::sqrt(std::max(b * b - 4 * a * c, 0.0));
        t = (-b + root) / (2 * a);
        if (t < 0 || t > 1)
            t = (-b - root) / (2 * a);
    }
    t = std::clamp(t, 0.0, 1.0);
    return (1 - t) * (1 - t) * e.x1 + 2 * t * (1 - t) * e.cx + t * t * e.x2;
}

TEST(REdgeTest, StepTypesByShapeExactnessAndNumbers)
{
    struct Case {
        const char* what;
        REdge edge;
        bool exact, floats;
        uint8_t type;
    } const cases[] = {
        {"vertical line", lineEdge(7, 0, 7, 9), false, false, RActiveEdge::kConstant},
        {"vertical line, floats", lineEdge(7, 0, 7, 9), false, true, RActiveEdge::kConstant},
        {"sloped line", lineEdge(0, 0, 3, 9), false, false, RActiveEdge::kLineFixed},
        {"sloped line, floats", lineEdge(0, 0, 3, 9), false, true, RActiveEdge::kLineFloat},
        {"curve", curveEdge(0, 0, 9, 4, 10, 10), false, false, RActiveEdge::kCurveFixed},
        {"curve at factor 1", curveEdge(0, 0, 9, 4, 10, 10), true, false, RActiveEdge::kCurveFixedExact},
        {"curve, floats", curveEdge(0, 0, 9, 4, 10, 10), false, true, RActiveEdge::kCurveFloat},
        {"curve at factor 1, floats", curveEdge(0, 0, 9, 4, 10, 10), true, true, RActiveEdge::kCurveFloatExact},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RActiveEdge active;
        active.setup(c.edge, c.edge.y1, c.exact, c.floats);
        EXPECT_EQ(active.type, c.type);
        EXPECT_EQ(active.yEnd, c.edge.y2);
        EXPECT_EQ(active.x, c.edge.x1);
    }
    RActiveEdge vertical;
    vertical.setup(lineEdge(7, 0, 7, 9), 0, false, false);
    for (int32_t y = 0; y < 8; ++y)
        EXPECT_FALSE(vertical.step(y));
    EXPECT_EQ(vertical.x, 7);
}

TEST(REdgeTest, LinesStepInFixedPointAndFloats)
{
    for (bool floats : {false, true}) {
        SCOPED_TRACE(floats ? "floats" : "fixed");
        const REdge steep = lineEdge(0, 0, 3, 10);
        RActiveEdge active;
        active.setup(steep, 0, false, floats);
        for (int32_t y = 0; y < 9; ++y) {
            active.step(y);
            // The fixed slope is truncated to 16.16, so a tie at 1.5 rounds
            // down there and to even in floats.
            const int32_t line = y + 1;
            const long expected = floats ? std::lrintf(float(line) * 0.3f) : (line * ((3 << 16) / 10) + 0x8000) >> 16;
            EXPECT_EQ(active.x, expected) << "scan line " << line;
            EXPECT_NEAR(active.x, line * 0.3, 0.5);
        }
        // Activated below its first scan line, it starts where it crosses.
        RActiveEdge late;
        late.setup(lineEdge(0, 0, 100, 100), 40, false, floats);
        EXPECT_EQ(late.x, 40);
        RActiveEdge single;
        single.setup(lineEdge(5, 5, 9, 6), 5, false, floats);
        EXPECT_EQ(single.x, 5);
    }
}

TEST(REdgeTest, CurvesFollowTheExactPath)
{
    const REdge curves[] = {
        curveEdge(0, 0, 60, 20, 64, 64),
        curveEdge(100, 3, 20, 10, 40, 90),
        curveEdge(-50, -20, -10, 0, 0, 30),
        // Bent hard in y: its steps must still end where the curve ends.
        curveEdge(0, 0, 0, 100, 100, 100),
    };
    for (const REdge& curve : curves) {
        for (bool exact : {false, true}) {
            for (bool floats : {false, true}) {
                SCOPED_TRACE(testing::Message() << curve.x1 << "," << curve.y1 << (exact ? " exact" : "")
                                                << (floats ? " floats" : ""));
                RActiveEdge active;
                active.setup(curve, curve.y1, exact, floats);
                for (int32_t y = curve.y1; y + 1 < curve.y2; ++y) {
                    active.step(y);
                    const double want = curveXAt(curve, y + 1);
                    // A sub-scan-line step lands up to half a scan line past
                    // the target; the exact forms interpolate back to it.
                    const double slack = exact ? 1.0 : 1.0 + std::fabs(curveXAt(curve, y + 1.5) - want);
                    EXPECT_NEAR(active.x, want, slack) << "scan line " << y + 1;
                }
                RActiveEdge late;
                late.setup(curve, curve.y1 + 7, exact, floats);
                EXPECT_NEAR(late.x, curveXAt(curve, curve.y1 + 7),
                            exact ? 1.0 : 1.0 + std::fabs(curveXAt(curve, curve.y1 + 7.5) - curveXAt(curve, curve.y1 + 7)));
            }
        }
    }
}

TEST(REdgeTest, TallAndFlatCurvesStayInRange)
{
    // 400 scan lines would need 800 steps: 512 coarser ones reach the end.
    const REdge tall = curveEdge(0, 0, 300, 200, 50, 400);
    RActiveEdge active;
    active.setup(tall, 0, false, false);
    for (int32_t y = 0; y + 1 < tall.y2; ++y)
        active.step(y);
    EXPECT_NEAR(active.x, curveXAt(tall, 399), 2.0);

    // Far wider than tall: 16.16 and 8.24 values of 32 bits would wrap.
    const REdge flat = curveEdge(0, 0, 20000, 2, 40000, 4);
    RActiveEdge wide;
    wide.setup(flat, 0, true, false);
    wide.step(0);
    EXPECT_NEAR(wide.x, curveXAt(flat, 1), 40000 * 0.01);
}

TEST(REdgeTest, EdgeClassesAndFactorRectangles)
{
    const SRECT clip{0, 64, 0, 64};
    RColor clipFill;
    clipFill.setKind(RColor::kClip);
    RColor solid;
    REdge aligned = lineEdge(8, 4, 8, 12);
    aligned.fill0 = &solid;
    EXPECT_EQ(edgeClassOf(aligned, 3, clip), 1);
    aligned.fill0 = &clipFill;
    EXPECT_EQ(edgeClassOf(aligned, 3, clip), 0);
    EXPECT_EQ(edgeClassOf(lineEdge(8, 5, 8, 12), 3, clip), 2) << "starts between rows";
    EXPECT_EQ(edgeClassOf(lineEdge(9, 4, 9, 12), 3, clip), 2);
    EXPECT_EQ(edgeClassOf(lineEdge(8, 4, 9, 12), 3, clip), 2);
    EXPECT_EQ(edgeClassOf(curveEdge(8, 4, 8, 8, 8, 12), 3, clip), 2);
    EXPECT_EQ(edgeClassOf(lineEdge(8, -3, 8, 70), 3, clip), 2) << "ends below the clip off the grid";

    struct Case {
        SRECT rect;
        int32_t factor;
        SRECT divided;
    } const cases[] = {
        {{-3, 5, -3, 5}, 4, {-1, 1, -1, 1}},
        {{-3, 5, -3, 5}, 3, {-3, 5, -3, 5}},
        {{16, 32, 0, 17}, 16, {1, 2, 0, 1}},
        {{}, 4, {}},
    };
    for (const Case& c : cases) {
        SRECT rect = c.rect;
        divideRectByFactor(rect, c.factor);
        EXPECT_EQ(rect.xmin, c.divided.xmin);
        EXPECT_EQ(rect.xmax, c.divided.xmax);
        EXPECT_EQ(rect.ymin, c.divided.ymin);
        EXPECT_EQ(rect.ymax, c.divided.ymax);
    }
    SRECT scaled{1, 2, 3, 4};
    scaleRectByFactor(scaled, 8);
    EXPECT_EQ(scaled.xmax, 16);
    EXPECT_EQ(scaled.ymin, 24);
    SRECT empty;
    scaleRectByFactor(empty, 8);
    EXPECT_TRUE(empty.isEmpty());
}

} // namespace
} // namespace coreplayer
