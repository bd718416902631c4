/*
 * Pins the integer arithmetic of GpuEdge to results worked out by hand, then the vertex layout
 * that GpuShapeMesh builds from its edges. The edge tests go from orientation and straightness
 * through splitting and monotone pieces to evaluation at an x and flattening. Rounding is part of
 * what they fix: most expected values are floored, so a change to rounding to nearest would fail
 * them. The mesh tests rely on the flattening result that a curve at zero tolerance has 256
 * points.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "player/gpu/tess/GpuEdge.h"
#include "player/gpu/tess/GpuShapeMesh.h"

namespace coreplayer {
namespace {

// The two bits that exchanging an edge's ends toggles together. Masking with them keeps stroke and
// cap flags out of a comparison.
constexpr uint16_t kFlip = GpuEdge::kReversed | GpuEdge::kNegativeWinding;

TEST(GpuEdgeOrientation, RunsLeftToRightAndTogglesReversedWithWinding)
{
    struct Case {
        GpuEdge edge;
        bool swapped;
    } cases[] = {
        {GpuEdge::line(0, 0, 10, 5), false},
        {GpuEdge::line(10, 5, 0, 0), true},
        {GpuEdge::line(3, 9, 3, 1), true},
        {GpuEdge::line(3, 1, 3, 9), false},
        {GpuEdge::curve(20, 0, 50, 50, -4, 7, GpuEdge::kStroked), true},
    };
    for (const Case& c : cases) {
        GpuEdge e = c.edge;
        e.orient();
        // Left to right, and upward in y where the edge is vertical; coinciding ends also satisfy
        // this.
        EXPECT_TRUE(e.x0 < e.x1 || (e.x0 == e.x1 && e.y0 <= e.y1));
        EXPECT_EQ(e.flags & kFlip, c.swapped ? kFlip : 0);
        // A quadratic run backwards has the same control point, so only the anchors change places.
        EXPECT_EQ(e.cx, c.edge.cx);
        // Drawn back to front twice: the bits come back.
        GpuEdge again = e;
        // Each pass exchanges the ends by hand, so orient() has to swap them back and toggle both
        // bits. After the first pass they are the opposite of e's, after the second they equal
        // them again.
        for (int i = 0; i < 2; ++i) {
            std::swap(again.x0, again.x1), std::swap(again.y0, again.y1);
            again.orient();
            EXPECT_EQ(again.flags & kFlip, (e.flags ^ (i ? 0 : kFlip)) & kFlip);
        }
        EXPECT_EQ(again, e);
    }
}

TEST(GpuEdgeStraightness, ControlOnTheSegmentOrAnAnchorIsStraight)
{
    struct Case {
        int32_t x0, y0, cx, cy, x1, y1;
        bool straight;
    } cases[] = {
        {0, 0, 5, 3, 10, 7, true},       // integer midpoint, truncated
        {-3, -5, -1, -2, 0, 0, true},    // truncated toward zero, not floored
        {-3, -3, -2, -2, 0, 0, true},    // on the segment
        {0, 0, 0, 0, 10, 7, true},       // first anchor
        {0, 0, 10, 7, 10, 7, true},      // second anchor
        {0, 0, 20, 14, 10, 7, false},    // collinear beyond the anchors
        {0, 0, -10, -7, 10, 7, false},   // collinear before them
        {0, 0, 5, 4, 10, 7, false},
        {0, 0, 6, 3, 10, 7, false},
    };
    for (const Case& c : cases) {
        GpuEdge e = GpuEdge::curve(c.x0, c.y0, c.cx, c.cy, c.x1, c.y1);
        EXPECT_EQ(e.isStraight(), c.straight) << c.cx << "," << c.cy;
        // With the straight mark brought up to date, such an edge flattens to its two anchors even
        // at full depth and zero tolerance, settings that give a real curve 256 points.
        e.updateStraight();
        GpuPointF points[GpuEdge::kMaxFlattenedPoints];
        if (c.straight) {
            EXPECT_EQ(e.flatten(points, GpuEdge::kFlattenDepth, 0), 2);
        }
    }
}

TEST(GpuEdgeStartDirection, IsTheStepToOneSixteenthFloored)
{
    // (30 C + P1 - 31 P0) / 256, shifted: -1 for -0.5.
    GpuEdge e = GpuEdge::curve(0, 0, 100, -4, 256, 0);
    GpuVector d = e.startDirection();
    // dx is 3256 / 256 = 12.72, floored to 12. dy is 30 * -4 / 256 = -0.47, floored to -1 where
    // truncation would give 0.
    EXPECT_EQ(d.dx, (3000 + 256) >> 8);
    EXPECT_EQ(d.dy, -1);
}

TEST(GpuEdgeSplit, HalvesMatchHandComputedDeCasteljau)
{
    struct Case {
        GpuEdge edge;
        // In 65536ths: 0x8000 is a half, 0x4000 a quarter and 0x5555 just under a third.
        int32_t t;
        GpuEdge first, second;
    } cases[] = {
        {GpuEdge::curve(0, 0, 100, 200, 200, 0), 0x8000, GpuEdge::curve(0, 0, 50, 100, 100, 100),
         GpuEdge::curve(100, 100, 150, 100, 200, 0)},
        // Shifts floor: -0.75 is -1, -5.67 is -6.
        {GpuEdge::curve(0, 0, -3, 5, 7, 1), 0x4000, GpuEdge::curve(0, 0, -1, 1, -1, 1),
         GpuEdge::curve(-1, 1, -1, 4, 7, 1)},
        {GpuEdge::curve(10, 0, -7, 5, -3, 1), 0x5555, GpuEdge::curve(10, 0, 4, 1, 1, 2),
         GpuEdge::curve(1, 2, -6, 3, -3, 1)},
    };
    // The meeting point comes from unrounded controls. In the third case x would be 4 - 10 / 3,
    // floored to 0, if the floored 4 and -6 were used; the unrounded 4.3334 and -5.6667 give
    // 1.0001, floored to 1.
    for (const Case& c : cases) {
        GpuEdge first = c.edge, second;
        first.split(c.t, false, second);
        EXPECT_EQ(std::tie(first.x0, first.y0, first.cx, first.cy, first.x1, first.y1),
                  std::tie(c.first.x0, c.first.y0, c.first.cx, c.first.cy, c.first.x1, c.first.y1));
        EXPECT_EQ(std::tie(second.x0, second.y0, second.cx, second.cy, second.x1, second.y1),
                  std::tie(c.second.x0, c.second.y0, c.second.cx, c.second.cy, c.second.x1, c.second.y1));
    }
}

TEST(GpuEdgeSplit, CapFlagsFollowThePathsOwnStart)
{
    constexpr uint16_t kOpen = GpuEdge::kOpensSubpath | GpuEdge::kEndsSubpath;
    // first is the half at the edge's stored start. On a reversed edge the path begins at the
    // other end, so the opening flag goes to the second half and the ending flag to the first.
    // Stroke and direction bits are copied to both.
    struct Case {
        uint16_t flags;
        uint16_t first, second;
    } cases[] = {
        {kOpen | GpuEdge::kStroked, GpuEdge::kOpensSubpath | GpuEdge::kStroked,
         GpuEdge::kEndsSubpath | GpuEdge::kStroked},
        {kOpen | kFlip, GpuEdge::kEndsSubpath | kFlip, GpuEdge::kOpensSubpath | kFlip},
        {0, 0, 0},
    };
    for (const Case& c : cases) {
        GpuEdge first = GpuEdge::curve(0, 0, 100, 200, 200, 0, c.flags), second;
        first.split(0x8000, false, second);
        EXPECT_EQ(first.flags, c.first);
        EXPECT_EQ(second.flags, c.second);
    }
    // A half that comes out straight is marked so.
    GpuEdge first = GpuEdge::curve(0, 0, 0, 0, 0, 0), second;
    first.split(0x8000, false, second);
    EXPECT_TRUE(first.straight() && second.straight());
}

TEST(GpuEdgeSplit, WideCoordinatesSplitWithoutWrapping)
{
    // A difference of 2,000,000,000 times 0x8000 is about 6.6e13, so the products need more than
    // 32 bits although each input and result fits.
    GpuEdge first = GpuEdge::curve(-2000000000, 0, 0, 2000000000, 2000000000, 0), second;
    first.split(0x8000, true, second);
    EXPECT_EQ(first.x1, 0);
    EXPECT_EQ(first.y1, 1000000000);
    EXPECT_EQ(second.cx, 1000000000);
}

TEST(GpuEdgeMonotone, CurvesAreCutAtTheirExtrema)
{
    GpuEdge pieces[GpuEdge::kMaxMonotonePieces];
    // Overshooting in x: two pieces meeting at the extremum, x = 180 cut
    // at t = 39321 / 65536 and floored.
    int n = GpuEdge::curve(0, 0, 300, 100, 100, 200).monotonePieces(false, pieces);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(pieces[0].x0, 0);
    EXPECT_EQ(pieces[0].x1, 179);
    // The second part of the curve runs back from the extremum to x = 100. Oriented left to right,
    // it ends at the extremum too and carries the flipped bits, so the pieces share their x1 and
    // y1 rather than an end and a start.
    EXPECT_EQ(pieces[1].x1, 179);
    EXPECT_EQ(pieces[0].y1, pieces[1].y1);
    EXPECT_EQ(pieces[1].flags & kFlip, kFlip);
    // A control between the anchors in x is what makes a piece monotone, giving one y for each x.
    for (int i = 0; i < n; ++i)
        EXPECT_TRUE(pieces[i].cx >= pieces[i].x0 && pieces[i].cx <= pieces[i].x1);

    // Overshooting in y only: cut at the top, both halves rising to it.
    n = GpuEdge::curve(0, 0, 100, 100, 200, 0).monotonePieces(false, pieces);
    // Here x = 200 t already runs one way, so both pieces keep their direction and meet end to
    // start at (100, 50), where y = 2 * 0.25 * 100.
    ASSERT_EQ(n, 2);
    EXPECT_EQ(pieces[0].x1, 100);
    EXPECT_EQ(pieces[0].y1, 50);
    EXPECT_EQ(pieces[1].x0, 100);
    EXPECT_EQ(pieces[1].y0, 50);

    // Drawn right to left, the piece holding the path's start comes first.
    n = GpuEdge::curve(100, 200, 300, 100, 0, 0, GpuEdge::kOpensSubpath).monotonePieces(false, pieces);
    // The path starts at x = 100, goes right to the extremum at x = 180 and returns to 0. The
    // first piece is therefore the one from 100 to 180, although the whole edge oriented would
    // start at 0.
    ASSERT_EQ(n, 2);
    EXPECT_EQ(pieces[0].flags & GpuEdge::kOpensSubpath, GpuEdge::kOpensSubpath);
    EXPECT_EQ(pieces[0].x0, 100);

    // The extremum's parameter below 1/65536: stored straight.
    n = GpuEdge::curve(0, 0, -1, 100, 200000, 9).monotonePieces(false, pieces);
    // The extremum is at t = 1 / 200002, a third of 1/65536. In 65536ths that is 0, and a cut
    // there would leave a first piece without length.
    ASSERT_EQ(n, 1);
    EXPECT_TRUE(pieces[0].straight());
    EXPECT_EQ(pieces[0].x1, 200000);

    // Anchors that meet: dropped once cut.
    EXPECT_EQ(GpuEdge::line(5, 5, 5, 5).monotonePieces(false, pieces), 0);
}

TEST(GpuEdgeYAtX, StraightAndCurvedEdges)
{
    GpuEdge line = GpuEdge::line(0, 0, 10, 7);
    GpuEdge curve = GpuEdge::curve(0, 0, 100, 200, 200, 200);
    struct Case {
        const GpuEdge* edge;
        int32_t x;
        int32_t y;
        // Comparable in direction only. For the curve, {200, 200} at x = 100 equals the difference
        // of the whole curve's ends, and {100, 150} at x = 50 that of its left half, which ends at
        // (100, 150).
        GpuVector tangent;
    } cases[] = {
        {&line, -5, 0, {10, 7}},
        {&line, 3, 2, {10, 7}},
        {&line, 15, 7, {10, 7}},
        {&curve, -1, 0, {100, 200}},
        {&curve, 100, 150, {200, 200}},
        {&curve, 200, 200, {100, 0}},
        {&curve, 250, 200, {100, 0}},
        {&curve, 50, 87, {100, 150}},
    };
    // An x outside the edge takes the nearer anchor's y and tangent. Inside, y is floored: 3 * 7 /
    // 10 = 2.1 gives 2, and x = 50 on the curve is t = 1/4, y = 87.5, giving 87.
    for (const Case& c : cases) {
        EXPECT_EQ(c.edge->yAtX(c.x), c.y) << c.x;
        GpuVector tangent;
        EXPECT_EQ(c.edge->yAtXWithTangent(c.x, tangent), c.y);
        EXPECT_EQ(tangent.dx, c.tangent.dx) << c.x;
        EXPECT_EQ(tangent.dy, c.tangent.dy) << c.x;
    }
    // The float variant keeps the fraction that yAtX() drops.
    EXPECT_FLOAT_EQ(line.yAtXFloat(3), 2.1f);
    EXPECT_FLOAT_EQ(curve.yAtXFloat(100), 150.0f);
}

TEST(GpuEdgeYAtX, WideCurveStaysOnTheCurve)
{
    // Near 2,000,000,000 neighbouring single-precision values are 128 apart, too coarse to place
    // an x on this curve closely enough for the tolerance below.
    GpuEdge e = GpuEdge::curve(2000000000, 0, 2100000000, 1000, 2140000000, 2000);
    int32_t y = e.yAtX(2100000000);
    // x(t) = 2e9 + 2e8 t - 6e7 t^2 reaches 2.1e9 at t ~ 0.5635.
    double t = (2e8 - std::sqrt(4e16 - 4 * 6e7 * 1e8)) / (2 * 6e7);
    double expected = 2 * t * (1 - t) * 1000 + t * t * 2000;
    EXPECT_NEAR(y, expected, 2);
}

TEST(GpuEdgeFlatten, DepthAndToleranceBoundThePoints)
{
    GpuEdge e = GpuEdge::curve(0, 0, 500, 1000, 1000, 0);
    GpuPointF points[GpuEdge::kMaxFlattenedPoints];
    GpuPointF normals[GpuEdge::kMaxFlattenedPoints];
    ASSERT_EQ(e.flatten(points, GpuEdge::kFlattenDepth, 0), 256);
    // Every point is on the curve, in order; the middle is not among them.
    for (int i = 1; i < 255; ++i) {
        // 256 equal steps have 257 ends, and the one at k = 128 is left out: i = 127 is the point
        // at 127/256 and i = 128 the one at 129/256.
        int k = i < 128 ? i : i + 1;
        GpuPointF p = e.pointAt(k / 256.0f);
        EXPECT_NEAR(points[i].x, p.x, 0.01) << i;
        EXPECT_NEAR(points[i].y, p.y, 0.01) << i;
    }
    // An infinite tolerance accepts the chord at once, leaving the two anchors.
    EXPECT_EQ(e.flatten(points, GpuEdge::kFlattenDepth, std::numeric_limits<float>::infinity()), 2);
    EXPECT_EQ(points[1].x, 1000);
    // Half a pixel of 20 twips: far fewer points, still on the curve.
    int n = e.flattenWithNormals(points, normals, GpuEdge::kFlattenDepth, 100);
    // The tolerance is a squared distance: half of 20 twips is 10, passed as 100.
    EXPECT_GT(n, 4);
    EXPECT_LT(n, 64);
    // Normals are the tangent turned a quarter: at the ends from the control.
    EXPECT_EQ(normals[0].x, -1000);
    // (dx, dy) turns into (-dy, dx) and is not normalized: the step from the anchor to the
    // control, (500, 1000), gives (-1000, 500).
    EXPECT_EQ(normals[0].y, 500);
    EXPECT_EQ(normals[n - 1].x, 1000);
    EXPECT_EQ(normals[n - 1].y, 500);
    GpuEdge line = GpuEdge::line(0, 0, 10, 4);
    ASSERT_EQ(line.flattenWithNormals(points, normals, GpuEdge::kFlattenDepth, 0), 2);
    EXPECT_EQ(normals[0].x, -4);
    EXPECT_EQ(normals[1].y, 10);
}

TEST(GpuShapeMeshVertices, StrokedEdgesTakeBothSides)
{
    GpuShapeMesh mesh;
    mesh.setHasLinePaths(true);
    mesh.edges().append(GpuEdge::curve(0, 0, 500, 1000, 1000, 0, GpuEdge::kStroked));
    mesh.edges().append(GpuEdge::line(0, 0, 100, 0));
    ASSERT_TRUE(mesh.buildVertices(0));
    const GpuEdge& stroked = mesh.edges()[0];
    EXPECT_EQ(stroked.pointCount, 256);
    EXPECT_EQ(stroked.firstVertex, 0u);
    // The stroked curve takes 256 points for each side, 512 in all, so the plain line after it
    // starts at 512 and brings the total to 514.
    EXPECT_EQ(mesh.edges()[1].firstVertex, 512u);
    EXPECT_EQ(mesh.vertexCount(), 514u);
    ASSERT_EQ(mesh.normals().count(), mesh.vertexCount());
    // The second side repeats the positions of the first, pointCount further on, with the normals
    // turned round; a stroke can be widened both ways from the same points.
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(mesh.positions()[i].x, mesh.positions()[256 + i].x);
        EXPECT_EQ(mesh.normals()[i].x, -mesh.normals()[256 + i].x);
        EXPECT_EQ(mesh.normals()[i].y, -mesh.normals()[256 + i].y);
    }
    // The unstroked line has normals too, keeping the two arrays parallel. Along x its normal has
    // no x part.
    EXPECT_EQ(mesh.normals()[512].x, 0);
    // Without line paths no normals are kept and the stroke flag is moot.
    mesh.setHasLinePaths(false);
    ASSERT_TRUE(mesh.buildVertices(0));
    // One side for the curve and two points for the line, 256 + 2; building again replaces the
    // earlier vertices instead of adding to them.
    EXPECT_EQ(mesh.vertexCount(), 258u);
    EXPECT_EQ(mesh.normals().count(), 0u);
}

TEST(GpuShapeMeshVertices, IndicesStayWithinSixteenBits)
{
    struct Case {
        int curves;
        bool stroked;
        int lines;
        bool builds;
    } cases[] = {
        {255, false, 1, true},   // 65,282 vertices
        {255, false, 127, true}, // 65,534
        {255, false, 128, false},
        {256, false, 0, false},  // the 256th curve would take 65,536
        {127, true, 1, true},
        {128, true, 0, false},
    };
    for (const Case& c : cases) {
        GpuShapeMesh mesh;
        mesh.setHasLinePaths(c.stroked);
        for (int i = 0; i < c.curves; ++i)
            mesh.edges().append(GpuEdge::curve(0, i, 50, i + 100, 100, i, c.stroked ? GpuEdge::kStroked : 0));
        for (int i = 0; i < c.lines; ++i)
            mesh.edges().append(GpuEdge::line(0, i, 100, i));
        bool built = mesh.buildVertices(0);
        EXPECT_EQ(built, c.builds) << c.curves << " " << c.lines;
        if (built) {
            EXPECT_LE(mesh.vertexCount(), GpuShapeMesh::kMaxVertices);
        }
    }
}

} // namespace
} // namespace coreplayer
