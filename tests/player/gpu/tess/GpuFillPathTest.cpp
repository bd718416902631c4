/*
 * Checks fill triangulation by comparing the area of the triangles with numbers worked out by
 * hand, with a scan-line integral over the flattened contours, and with GLU's tessellator. The
 * steps run in a fixed order: edges are added, the path is swept into trapezoids, the mesh builds
 * its vertices, and the path then writes triangle indices. The small shapes also look at the
 * trapezoids and their prev and next links, because a wrong chain can still give the right area.
 * Paths are held by reference into the shape's mesh, so the shape has to stay alive while they are
 * read.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "GluTessellation.h"
#include "TessShapes.h"
#include "player/gpu/tess/GpuFillPath.h"
#include "player/gpu/tess/GpuShapeMesh.h"

namespace coreplayer {
namespace {

using tess_test::Contour;
using tess_test::Polygon;
using tess_test::Segment;
using tess_test::TessShape;

// Half a pixel of 20 twips, squared.
constexpr float kTolerance = 100;

// Takes the first point as the start and turns the others into straight segments. It reads
// points[0] unchecked, so the list must not be empty. The closing side is not added here: the
// tests list a square as four points and still expect its full area.
Contour polyline(std::vector<std::pair<int32_t, int32_t>> points)
{
    Contour c{points[0].first, points[0].second, {}};
    for (size_t i = 1; i < points.size(); ++i)
        c.segments.push_back({points[i].first, points[i].second});
    return c;
}

// Sweeps and builds the shape's one fill path, then triangulates it.
GpuFillPath& fillWith(TessShape& shape, const std::vector<Contour>& contours, bool evenOdd,
                      float tolerance = kTolerance)
{
    GpuFillPath& path = shape.mesh.addFillPath(1, evenOdd);
    for (const Contour& c : contours)
        tess_test::addContour(shape, c, {&path});
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this function has to
    // return the path.
    EXPECT_TRUE(path.sweep());
    EXPECT_TRUE(shape.mesh.buildVertices(tolerance));
    path.triangulate();
    return path;
}

// The area the rule covers, by horizontal scan lines through the polygon's
// edges in double precision: the midpoint rule over thin bands.
double scanLineArea(const std::vector<Polygon>& polygons, bool evenOdd)
{
    double top = 1e300, bottom = -1e300;
    for (const Polygon& p : polygons)
        for (size_t i = 1; i < p.xy.size(); i += 2)
            top = std::min(top, p.xy[i]), bottom = std::max(bottom, p.xy[i]);
    // Also catches an empty list: top is then still 1e300 and bottom -1e300. Written as a negation
    // so that a NaN ends here too.
    if (!(bottom > top))
        return 0;
    const int bands = 4000;
    double height = (bottom - top) / bands, area = 0;
    std::vector<std::pair<double, int>> crossings;
    for (int band = 0; band < bands; ++band) {
        // Sampling mid-band is exact where the width changes linearly inside the band, so error
        // comes only from bands that hold a corner or a crossing. A height of 100 gives bands of
        // 0.025, the first sampled at 0.0125.
        double y = top + (band + 0.5) * height;
        crossings.clear();
        for (const Polygon& p : polygons) {
            size_t n = p.xy.size() / 2;
            for (size_t i = 0; i < n; ++i) {
                double x0 = p.xy[2 * i], y0 = p.xy[2 * i + 1];
                double x1 = p.xy[2 * ((i + 1) % n)], y1 = p.xy[2 * ((i + 1) % n) + 1];
                // Half-open test, so a corner on the scan line is not counted twice. At y = 5, an
                // edge from 0 to 5 is skipped and its follower from 5 to 10 counts. Horizontal
                // edges are skipped as well, which keeps the division below away from zero.
                if ((y0 <= y) == (y1 <= y))
                    continue;
                crossings.push_back({x0 + (y - y0) * (x1 - x0) / (y1 - y0), y1 > y0 ? 1 : -1});
            }
        }
        std::sort(crossings.begin(), crossings.end());
        int winding = 0;
        // Written as i + 1 < size because size - 1 would wrap around for an empty list. The last
        // crossing only ends a span.
        for (size_t i = 0; i + 1 < crossings.size(); ++i) {
            // For two squares 0 to 200 and 100 to 300 in x, a line through both crosses at 0, 100,
            // 200 and 300. The directed sum runs 1, 2, 1, 0 and covers 300; the even-odd count
            // runs 1, 2, 3 and covers 200.
            winding += evenOdd ? 1 : crossings[i].second;
            bool inside = evenOdd ? (winding & 1) : winding != 0;
            if (inside)
                area += (crossings[i + 1].first - crossings[i].first) * height;
        }
    }
    return area;
}

uint32_t chainCount(const GpuFillPath& path)
{
    uint32_t n = 0;
    // A chain has one trapezoid without a predecessor, its head, so counting heads counts chains.
    for (const GpuTrapezoid& t : path.trapezoids())
        n += t.prev == GpuTrapezoid::kNone;
    return n;
}

TEST(GpuFillPathSweep, SquareIsOneChainOfTwoTrianglesOverItsCorners)
{
    TessShape shape;
    GpuFillPath& path = fillWith(shape, {polyline({{0, 0}, {100, 0}, {100, 100}, {0, 100}})}, true);
    ASSERT_EQ(path.trapezoids().count(), 1u);
    const GpuTrapezoid& t = path.trapezoids()[0];
    EXPECT_EQ(t.prev, GpuTrapezoid::kNone);
    EXPECT_EQ(t.next, GpuTrapezoid::kNone);
    EXPECT_EQ(std::make_tuple(t.xLeft, t.yUpperLeft, t.xRight, t.yLowerRight), std::make_tuple(0, 0, 100, 100));
    EXPECT_EQ(t.firstVertex, 0);
    // Six indices are two triangles, and indices below 4 show that no vertices beyond the four
    // corners are used.
    ASSERT_EQ(path.triangles().count(), 6u);
    for (uint16_t v : path.triangles())
        EXPECT_LT(v, 4);
    EXPECT_DOUBLE_EQ(tess_test::triangleArea(shape.mesh, path), 10000);
}

TEST(GpuFillPathSweep, OverlapOfTwoSquaresFollowsTheRule)
{
    // Both squares run the same way round, so the overlap winds twice and stays filled under
    // non-zero. With opposite directions it would cancel to 0 and both rules would give the same
    // area.
    std::vector<Contour> squares = {polyline({{0, 0}, {200, 0}, {200, 200}, {0, 200}}),
                                    polyline({{100, 100}, {300, 100}, {300, 300}, {100, 300}})};
    struct Case {
        bool evenOdd;
        double area;
    } cases[] = {{true, 2 * 40000 - 2 * 10000}, {false, 2 * 40000 - 10000}};
    for (const Case& c : cases) {
        TessShape shape;
        GpuFillPath& path = fillWith(shape, squares, c.evenOdd);
        EXPECT_DOUBLE_EQ(tess_test::triangleArea(shape.mesh, path), c.area) << c.evenOdd;
    }
}

TEST(GpuFillPathSweep, FigureEightCrossesIntoSeparateChains)
{
    TessShape shape;
    GpuFillPath& path = fillWith(shape, {polyline({{0, 0}, {100, 100}, {100, 0}, {0, 100}})}, true);
    // Cut at the crossing x = 50; the halves meet in a point and stay apart.
    ASSERT_EQ(path.trapezoids().count(), 2u);
    // The diagonals y = x and y = 100 - x meet at (50, 50). Each half is a triangle of base 100
    // and height 50, so 2500, and both make the 5000 below.
    EXPECT_EQ(path.trapezoids()[0].xRight, 50);
    EXPECT_EQ(path.trapezoids()[1].xLeft, 50);
    EXPECT_EQ(path.trapezoids()[1].yUpperLeft, path.trapezoids()[1].yLowerLeft);
    EXPECT_EQ(chainCount(path), 2u);
    EXPECT_DOUBLE_EQ(tess_test::triangleArea(shape.mesh, path), 5000);
}

TEST(GpuFillPathSweep, ATrapezoidWithoutHeightOnItsLeftStartsAChain)
{
    // Two triangles meeting in one point, whose edges run on through it: the
    // second column's trapezoid starts in that point, where the first one's
    // ends, along edges that continue the first one's. It is not linked on.
    TessShape shape;
    GpuFillPath& path =
        fillWith(shape, {polyline({{0, 0}, {50, 50}, {100, 0}, {100, 100}, {50, 50}, {0, 100}})}, true);
    ASSERT_EQ(path.trapezoids().count(), 2u);
    const GpuTrapezoid& second = path.trapezoids()[1];
    EXPECT_EQ(std::make_tuple(second.xLeft, second.yUpperLeft, second.yLowerLeft), std::make_tuple(50, 50, 50));
    EXPECT_EQ(path.trapezoids()[0].next, GpuTrapezoid::kNone);
    EXPECT_EQ(second.prev, GpuTrapezoid::kNone);
    EXPECT_EQ(chainCount(path), 2u);
    EXPECT_DOUBLE_EQ(tess_test::triangleArea(shape.mesh, path), 5000);
}

TEST(GpuFillPathSweep, ColumnsOfOneRegionLinkIntoOneChain)
{
    // A pentagon: columns cut at each vertex x, linked across them.
    TessShape shape;
    GpuFillPath& path =
        fillWith(shape, {polyline({{0, 50}, {40, 0}, {100, 20}, {120, 90}, {30, 100}})}, false);
    EXPECT_GT(path.trapezoids().count(), 1u);
    EXPECT_EQ(chainCount(path), 1u);
    double expected = scanLineArea(tess_test::flattenedContours(shape), false);
    // The pentagon's area is 8100, so the margin is about 0.8 square twips.
    EXPECT_NEAR(tess_test::triangleArea(shape.mesh, path), expected, expected * 1e-4);
}

TEST(GpuFillPathSweep, ManyCrossingsAndLongConcaveChains)
{
    // A star of 31 points joining every 15th: each edge crosses most others.
    Contour star{10000, 5000, {}};
    // 15 and 31 share no factor, so the steps 15, 30, 14 and so on visit each of the 31 points
    // once. k = 31 gives angle 0, the starting point, and closes the star.
    for (int k = 1; k <= 31; ++k) {
        double angle = 2 * M_PI * (15 * k % 31) / 31;
        star.segments.push_back({int32_t(std::lround(5000 + 5000 * std::cos(angle))),
                                 int32_t(std::lround(5000 + 5000 * std::sin(angle)))});
    }
    // A lid over a curve bulging up into it, flattened to 256 points that
    // all stay pending until the right side.
    Contour lid{0, 0, {{10000, 0}, {10000, 1000}, {0, 1000, true, 5000, 100}}};
    struct Case {
        const char* name;
        Contour contour;
        float tolerance;
    } cases[] = {{"star", star, kTolerance}, {"concave chain", lid, 0}};
    for (const Case& c : cases) {
        for (bool evenOdd : {true, false}) {
            TessShape shape;
            GpuFillPath& path = fillWith(shape, {c.contour}, evenOdd, c.tolerance);
            double expected = scanLineArea(tess_test::flattenedContours(shape), evenOdd);
            // The margin is a share of the area, ten times the pentagon's.
            EXPECT_NEAR(tess_test::triangleArea(shape.mesh, path), expected, expected * 1e-3)
                << c.name << " even-odd " << evenOdd;
        }
    }
}

TEST(GpuFillPathSweep, EmptyPathSweepsNothing)
{
    GpuShapeMesh mesh;
    GpuFillPath& path = mesh.addFillPath(1, true);
    // False here means that there was nothing to sweep. The vertex build still succeeds and
    // triangulate may still be called. fillWith is not used because it expects a successful sweep.
    EXPECT_FALSE(path.sweep());
    EXPECT_TRUE(mesh.buildVertices(kTolerance));
    path.triangulate();
    EXPECT_EQ(path.triangles().count(), 0u);
}

TEST(GpuFillPathSweep, TwoFillsSharingACurveLeaveNoCrack)
{
    // A square cut by a curve from its top to its bottom edge: fill 1 on
    // the left, fill 2 on the right, the curve in both.
    TessShape shape;
    GpuFillPath& left = shape.mesh.addFillPath(1, true);
    GpuFillPath& right = shape.mesh.addFillPath(2, true);
    shape.contourEdges.emplace_back();
    // The curve is one edge handed to both fills, not two copies, so both sides take their border
    // from the same edge.
    tess_test::addEdge(shape, GpuEdge::curve(300, 0, 900, 500, 400, 1000), {&left, &right});
    tess_test::addEdge(shape, GpuEdge::line(400, 1000, 0, 1000), {&left});
    tess_test::addEdge(shape, GpuEdge::line(0, 1000, 0, 0), {&left});
    tess_test::addEdge(shape, GpuEdge::line(0, 0, 300, 0), {&left});
    tess_test::addEdge(shape, GpuEdge::line(300, 0, 1000, 0), {&right});
    tess_test::addEdge(shape, GpuEdge::line(1000, 0, 1000, 1000), {&right});
    tess_test::addEdge(shape, GpuEdge::line(1000, 1000, 400, 1000), {&right});
    // Both sweeps come before the single vertex build that serves the two paths.
    ASSERT_TRUE(left.sweep());
    ASSERT_TRUE(right.sweep());
    ASSERT_TRUE(shape.mesh.buildVertices(kTolerance));
    left.triangulate();
    right.triangulate();
    double a = tess_test::triangleArea(shape.mesh, left), b = tess_test::triangleArea(shape.mesh, right);
    // The sum below would also pass if one fill covered the whole square and the other nothing. By
    // the exact curve the left side is about 533333 and the right about 466667.
    EXPECT_GT(a, 300000);
    EXPECT_GT(b, 300000);
    // What the flattened curve takes from one side it gives to the other, so the sum stays at 1000
    // x 1000 whatever the tolerance.
    EXPECT_NEAR(a + b, 1000000, 0.5);
}

TEST(GpuFillPathSweep, RandomCurvedPolygonsMatchScanLinesAndGlu)
{
    // A fixed seed, so a failing round number names the same contours on the next run.
    std::mt19937 random(59);
    tess_test::GluTessellation glu;
    for (int round = 0; round < 150; ++round) {
        std::vector<Contour> contours = tess_test::randomContours(random, 10000);
        for (bool evenOdd : {true, false}) {
            TessShape shape;
            GpuFillPath& path = fillWith(shape, contours, evenOdd);
            std::vector<Polygon> polygons = tess_test::flattenedContours(shape);
            double mesh = tess_test::triangleArea(shape.mesh, path);
            double scan = scanLineArea(polygons, evenOdd);
            glu.tessellate(polygons, evenOdd);
            ASSERT_FALSE(glu.failed());
            double judge = glu.area();
            // Corners sit on the exact curves where the contours take
            // chords, and crossings are cut at whole twips.
            double slack = 0.002 * 1e8;
            // 1e8 is the square of the 10000 given to randomContours, so the slack is 200000
            // square twips.
            EXPECT_NEAR(mesh, scan, slack) << "round " << round << " even-odd " << evenOdd;
            EXPECT_NEAR(mesh, judge, slack) << "round " << round << " even-odd " << evenOdd;
            // Both judges measure the same polygons, without the mesh's rounding, so they must
            // agree four times more closely: within 50000.
            EXPECT_NEAR(scan, judge, 0.0005 * 1e8) << "round " << round;
        }
    }
}

} // namespace
} // namespace coreplayer
