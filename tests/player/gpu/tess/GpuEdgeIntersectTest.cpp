/*
 * Checks GpuEdge::intersect() against crossings found independently in double precision, and
 * GpuEdgeStepper against the curve's own polynomial. refOf() turns an edge into a RefCurve, and
 * referenceCrossings() starts the recursive subdivide() on two of them. The crossing test first
 * holds the reference to the expected count, then matches the points of both argument orders to
 * it. The last test covers pairs that meet or run together without crossing, for which no point
 * may be reported.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "player/gpu/tess/GpuEdge.h"
#include "player/gpu/tess/GpuEdgeStepper.h"

namespace coreplayer {
namespace {

struct RefPoint {
    double x, y;
};

struct RefCurve {
    RefPoint p0, c, p1;

    // The quadratic Bezier with ends p0 and p1 and control c, evaluated from its weights u^2, 2tu
    // and t^2.
    RefPoint at(double t) const
    {
        double u = 1 - t;
        return {u * u * p0.x + 2 * t * u * c.x + t * t * p1.x, u * u * p0.y + 2 * t * u * c.y + t * t * p1.y};
    }
    // De Casteljau at t = 1/2: (0, 0), (100, 0), (200, 200) gives l = (50, 0), r = (150, 100) and
    // the shared point m = (100, 50). left must not be the curve itself, since p1 is read after
    // left is written.
    void split(RefCurve& left, RefCurve& right) const
    {
        RefPoint l{(p0.x + c.x) / 2, (p0.y + c.y) / 2}, r{(c.x + p1.x) / 2, (c.y + p1.y) / 2};
        RefPoint m{(l.x + r.x) / 2, (l.y + r.y) / 2};
        left = {p0, l, m};
        right = {m, r, p1};
    }
    // The box of the three control points, not the tightest one. The curve lies within it, so two
    // boxes apart prove that the curves do not meet.
    void bounds(double& x0, double& y0, double& x1, double& y1) const
    {
        x0 = std::min({p0.x, c.x, p1.x}), x1 = std::max({p0.x, c.x, p1.x});
        y0 = std::min({p0.y, c.y, p1.y}), y1 = std::max({p0.y, c.y, p1.y});
    }
};

// A straight edge gets its exact midpoint as control, which makes at() linear in t; dividing by
// 2.0 keeps the half that integer division would drop.
RefCurve refOf(const GpuEdge& e)
{
    if (e.straight())
        return {{double(e.x0), double(e.y0)}, {(e.x0 + e.x1) / 2.0, (e.y0 + e.y1) / 2.0}, {double(e.x1), double(e.y1)}};
    return {{double(e.x0), double(e.y0)}, {double(e.cx), double(e.cy)}, {double(e.x1), double(e.y1)}};
}

// Crossings by subdividing both curves in double precision until their hulls
// are a thousandth of a twip; neighbouring hits merge.
void subdivide(const RefCurve& a, const RefCurve& b, int depth, std::vector<RefPoint>& hits)
{
    double ax0, ay0, ax1, ay1, bx0, by0, bx1, by1;
    a.bounds(ax0, ay0, ax1, ay1);
    b.bounds(bx0, by0, bx1, by1);
    // Strict comparisons keep boxes that merely touch, so a crossing exactly on a split point is
    // not lost. Several neighbouring pairs can then report it, hence the merging below.
    if (ax1 < bx0 || bx1 < ax0 || ay1 < by0 || by1 < ay0)
        return;
    if (depth == 0 || std::max({ax1 - ax0, ay1 - ay0, bx1 - bx0, by1 - by0}) < 1e-3) {
        RefPoint p{(ax0 + ax1) / 2, (ay0 + ay1) / 2};
        for (const RefPoint& h : hits)
            if (std::hypot(h.x - p.x, h.y - p.y) < 0.5)
                return;
        hits.push_back(p);
        return;
    }
    RefCurve al, ar, bl, br;
    a.split(al, ar);
    b.split(bl, br);
    for (const RefCurve* x : {&al, &ar})
        for (const RefCurve* y : {&bl, &br})
            subdivide(*x, *y, depth - 1, hits);
}

std::vector<RefPoint> referenceCrossings(const GpuEdge& a, const GpuEdge& b)
{
    std::vector<RefPoint> hits;
    // The widest case is 50,000 across and falls below a thousandth after about 26 halvings, so
    // the size test ends the recursion before depth 40 does.
    subdivide(refOf(a), refOf(b), 40, hits);
    return hits;
}

TEST(GpuEdgeIntersect, CrossingsMatchADoublePrecisionReference)
{
    struct Case {
        const char* name;
        GpuEdge a, b;
        int count;
        // How far a found point may lie from the nearest reference crossing, in the edges' own
        // units.
        double tolerance;
    } cases[] = {
        {"lines", GpuEdge::line(0, 0, 100, 100), GpuEdge::line(0, 100, 100, 0), 1, 0.01},
        {"lines steep", GpuEdge::line(-3000, -17, 2999, 40), GpuEdge::line(5, -900, 11, 1000), 1, 0.05},
        // A crossing is found on a chord of an eighth of the curve and then
        // put on the curve: within the chords' sag, 200 / 256 here.
        {"line and curve", GpuEdge::line(0, 50, 200, 60), GpuEdge::curve(0, 0, 100, 0, 200, 200), 1, 3.0},
        {"line through a curve twice", GpuEdge::line(30, -2, 170, 138), GpuEdge::curve(0, 0, 100, 0, 200, 200), 2,
         3.0},
        {"curves", GpuEdge::curve(0, 0, 100, 0, 200, 200), GpuEdge::curve(0, 213, 100, 10, 200, 7), 1, 3.0},
        {"wide curves", GpuEdge::curve(-20000, -9000, 5000, -8000, 30000, 25000),
         GpuEdge::curve(-15000, 20000, 0, -1000, 28000, -4000), 1, 40.0},
    };
    for (const Case& c : cases) {
        GpuEdge edges[2] = {c.a, c.b};
        std::vector<RefPoint> expected = referenceCrossings(edges[0], edges[1]);
        // A failure here means the table or the reference is wrong, not intersect().
        ASSERT_EQ(int(expected.size()), c.count) << c.name;
        // Exchanging the two edges must not change the count or take a point out of tolerance.
        for (int order = 0; order < 2; ++order) {
            GpuPointF found[GpuEdge::kMaxIntersections];
            int n = GpuEdge::intersect(edges[order], edges[1 - order], found);
            ASSERT_EQ(n, c.count) << c.name;
            for (int i = 0; i < n; ++i) {
                // Matched to the nearest reference point, because the order in which crossings are
                // returned is not part of the check.
                double best = 1e30;
                for (const RefPoint& r : expected)
                    best = std::min(best, std::hypot(found[i].x - r.x, found[i].y - r.y));
                EXPECT_LE(best, c.tolerance) << c.name << " point " << i;
            }
        }
    }
}

TEST(GpuEdgeStepperWalk, StepsLandOnTheCurveAtEachEighth)
{
    GpuEdge e = GpuEdge::curve(-7, 3, 1001, -555, 40, 97);
    RefCurve r = refOf(e);
    GpuEdgeStepper stepper(e);
    for (int k = 0; k < GpuEdgeStepper::kSteps; ++k) {
        ASSERT_EQ(stepper.index(), k);
        RefPoint p = r.at(k / 8.0), q = r.at((k + 1) / 8.0);
        // With integer anchors a point at k / 8 is a multiple of 1/64, so 256 times it is a whole
        // number and equality can be exact. For k = 1, x = (49 * -7 + 14 * 1001 + 40) / 64 = 13711
        // / 64, which the stepper holds as 54844.
        EXPECT_EQ(stepper.x(), std::llround(p.x * 256)) << k;
        EXPECT_EQ(stepper.y(), std::llround(p.y * 256)) << k;
        EXPECT_EQ(stepper.nextX(), std::llround(q.x * 256)) << k;
        EXPECT_EQ(stepper.nextY(), std::llround(q.y * 256)) << k;
        stepper.advance();
    }
    // After the eighth advance the current point is the end anchor itself, without accumulated
    // rounding.
    EXPECT_TRUE(stepper.finished());
    EXPECT_EQ(stepper.x(), 40 * 256);
    EXPECT_EQ(stepper.y(), 97 * 256);
}

// The zero-length edge sits at (50, 50), right on the other line x + y = 100. The tangent y = x -
// 50 meets y = x^2 / 200 at (100, 50) alone. Contact of this kind must give 0 in either argument
// order.
TEST(GpuEdgeIntersect, TouchingParallelAndIdenticalEdgesGiveNone)
{
    struct Case {
        const char* name;
        GpuEdge a, b;
    } cases[] = {
        {"parallel lines", GpuEdge::line(0, 0, 100, 100), GpuEdge::line(0, 10, 100, 110)},
        {"apart in y", GpuEdge::line(0, 0, 100, 10), GpuEdge::line(0, 20, 100, 30)},
        {"apart in x", GpuEdge::line(0, 0, 10, 100), GpuEdge::line(20, 100, 30, 0)},
        {"zero length", GpuEdge::line(50, 50, 50, 50), GpuEdge::line(0, 100, 100, 0)},
        // y = x^2 / 200 and its mirror through (100, 50) touch there only.
        {"touching curves", GpuEdge::curve(0, 0, 100, 0, 200, 200), GpuEdge::curve(0, -100, 100, 100, 200, 100)},
        {"curve and its tangent", GpuEdge::curve(0, 0, 100, 0, 200, 200), GpuEdge::line(50, 0, 250, 200)},
        {"identical curves", GpuEdge::curve(0, 0, 100, 0, 200, 200), GpuEdge::curve(0, 0, 100, 0, 200, 200)},
    };
    for (const Case& c : cases) {
        GpuEdge edges[2] = {c.a, c.b};
        GpuPointF found[GpuEdge::kMaxIntersections];
        EXPECT_EQ(GpuEdge::intersect(edges[0], edges[1], found), 0) << c.name;
        EXPECT_EQ(GpuEdge::intersect(edges[1], edges[0], found), 0) << c.name;
    }
}

} // namespace
} // namespace coreplayer
