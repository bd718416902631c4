/*
 * Checks the triangles, hairlines and bounds of stroked paths through vertex counts and through
 * where vertices land once the width is applied. A vertex carries a position and a normal;
 * placedVertex moves it along the normal as the shader does, and a zero normal leaves it in place.
 * expand appends round pieces and bevels behind the vertices already built for the edges, so the
 * tests look from builtVertices onwards. Miter tips and square caps depend on the matrix and come
 * from addDrawTimeGeometry into separate arrays. Nearly flat tolerances keep the counts small
 * enough to work out by hand.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "StrokeFixture.h"

namespace coreplayer {
namespace {

using namespace strokefixture;

// Compared with squared distances: far above 50 squared, 2500, so a round piece stays a single
// triangle.
constexpr float kNoSubdivision = 1e12f;

// Where the stroke shader puts a vertex under the identity matrix.
GpuPointF placedVertex(const GpuArray<GpuPointF>& positions, const GpuArray<GpuPointF>& normals, uint32_t i,
                       float halfWidth)
{
    GpuPointF p = positions[i], n = normals[i];
    float length = std::sqrt(n.x * n.x + n.y * n.y);
    // A resting vertex, such as a bevel's join point or a miter tip, is already in its final
    // place. Dividing by its length would give NaN.
    if (length == 0)
        return p;
    // Only the normal's direction counts: (0, -3) with a half width of 50 moves the vertex by (0,
    // -50).
    return {p.x + n.x / length * halfWidth, p.y + n.y / length * halfWidth};
}

double distance(GpuPointF a, GpuPointF b)
{
    return std::hypot(double(a.x) - b.x, double(a.y) - b.y);
}

double turnOf(GpuPointF a, GpuPointF b, GpuPointF c)
{
    // Twice the signed area of the triangle, 0 when the points lie on one line. For (0, 0), (10,
    // 0) and (0, 5) it is 50, and swapping two points changes the sign.
    return (double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x);
}

bool insideTriangle(GpuPointF p, GpuPointF a, GpuPointF b, GpuPointF c)
{
    // The point is inside when it lies on the same side of the three edges. Both signs are
    // accepted, since the triangles may wind either way, and a point on an edge counts as inside.
    double d1 = turnOf(a, b, p), d2 = turnOf(b, c, p), d3 = turnOf(c, a, p);
    return (d1 >= 0 && d2 >= 0 && d3 >= 0) || (d1 <= 0 && d2 <= 0 && d3 <= 0);
}

// Points just inside each side of a convex quadrilateral given in any
// order: two triangles over its corners cover them all only when they tile
// it (the wrong diagonal pair has the same total area here, by symmetry).
std::vector<GpuPointF> insideEachSide(const GpuPointF (&p)[4])
{
    double cx = (p[0].x + p[1].x + p[2].x + p[3].x) / 4.0, cy = (p[0].y + p[1].y + p[2].y + p[3].y) / 4.0;
    int order[4] = {0, 1, 2, 3};
    // Sorting by angle around the centre puts the corners in order round the outline, so that
    // neighbours in the list share a side. This relies on the quadrilateral being convex, with its
    // centre inside.
    std::sort(order, order + 4, [&](int a, int b) {
        return std::atan2(p[a].y - cy, p[a].x - cx) < std::atan2(p[b].y - cy, p[b].x - cx);
    });
    std::vector<GpuPointF> points;
    for (int i = 0; i < 4; ++i) {
        GpuPointF a = p[order[i]], b = p[order[(i + 1) % 4]];
        // Nine tenths of the way from the centre to the middle of the side: 0.45 of each end plus
        // 0.1 of the centre.
        points.push_back({float(0.45 * (a.x + b.x) + 0.1 * cx), float(0.45 * (a.y + b.y) + 0.1 * cy)});
    }
    return points;
}

TEST(GpuLinePathExpand, CapsAndJoinsFollowTheSubpathAndTheJoinStyle)
{
    // Without subdivision a round cap is three moving vertices, a bevel
    // three vertices of which the first stays on the join point.
    std::vector<StrokeSegment> square = strokePolyline({{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}, {0, 0}});
    // Same corners without the closing side: three edges, so two joins and two ends, where the
    // closed square has four joins and no ends.
    std::vector<StrokeSegment> openSquare = strokePolyline({{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}});
    std::vector<StrokeSegment> backAgain = strokePolyline({{0, 0}, {1000, 300}, {0, 0}});
    std::vector<StrokeSegment> collinear = strokePolyline({{0, 0}, {1000, 500}, {3000, 1500}});
    struct Case {
        const char* name;
        const std::vector<StrokeSegment>& segments;
        bool closed;
        int32_t join, cap;
        // Pieces expected from expand. Unsubdivided, a round join is the same single triangle as a
        // bevel and is counted as one. A miter join also counts as a bevel, its tip being added at
        // draw time.
        uint32_t roundCaps, bevels;
    } cases[] = {
        {"closed square", square, true, GpuStrokeStyle::kRoundJoin, GpuStrokeStyle::kRoundCap, 0, 4},
        {"open square", openSquare, false, GpuStrokeStyle::kBevelJoin, GpuStrokeStyle::kRoundCap, 2, 2},
        {"open square, no caps", openSquare, false, GpuStrokeStyle::kMiterJoin, GpuStrokeStyle::kNoCap, 0, 2},
        {"square caps come at draw time", openSquare, false, GpuStrokeStyle::kBevelJoin, GpuStrokeStyle::kSquareCap,
         0, 2},
        {"A B A, round join caps B", backAgain, false, GpuStrokeStyle::kRoundJoin, GpuStrokeStyle::kRoundCap, 3, 0},
        {"A B A, bevel join", backAgain, false, GpuStrokeStyle::kBevelJoin, GpuStrokeStyle::kRoundCap, 2, 0},
        {"A B A, miter join", backAgain, false, GpuStrokeStyle::kMiterJoin, GpuStrokeStyle::kRoundCap, 2, 0},
        {"collinear", collinear, false, GpuStrokeStyle::kBevelJoin, GpuStrokeStyle::kNoCap, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto stroked = strokedPath(c.segments, c.closed, kNoSubdivision);
        ASSERT_TRUE(stroked->path.expand(strokeStyle(100, c.join, c.cap), false, false, kNoSubdivision));
        const GpuShapeMesh& mesh = stroked->mesh;
        uint32_t added = mesh.vertexCount() - stroked->builtVertices;
        uint32_t resting = 0;
        // A bevel has one vertex with a zero normal, at the join point, and a round cap has none,
        // so this count tells the two apart although both take three vertices.
        for (uint32_t i = stroked->builtVertices; i < mesh.vertexCount(); ++i)
            resting += mesh.normals()[i].x == 0 && mesh.normals()[i].y == 0;
        EXPECT_EQ(resting, c.bevels);
        EXPECT_EQ(added, 3 * (c.bevels + c.roundCaps));
        // Two triangles per flattened step of each edge, one per cap or bevel.
        EXPECT_EQ(stroked->path.triangleIndices().count(), 3 * (2 * (c.segments.size() - 1) + c.bevels + c.roundCaps));
    }
}

// A miter has no tip to build where the path runs straight on or turns right back. The straight
// join still gets its bevel, but a flat one; the full turn gets none, and with no caps nothing is
// added at all.
TEST(GpuLinePathExpand, StraightOnOrBackGivesNoMiterAndAZeroAreaBevel)
{
    struct Case {
        std::vector<StrokeSegment> segments;
        uint32_t bevels;
    } cases[] = {
        {strokePolyline({{0, 0}, {1000, 500}, {3000, 1500}}), 1},
        {strokePolyline({{0, 0}, {0, 700}, {0, 701}}), 1},
        {strokePolyline({{0, 0}, {1000, 300}, {0, 0}}), 0},
    };
    for (const Case& c : cases) {
        auto stroked = strokedPath(c.segments, false, kNoSubdivision);
        GpuStrokeStyle style = strokeStyle(100, GpuStrokeStyle::kBevelJoin, GpuStrokeStyle::kNoCap);
        ASSERT_TRUE(stroked->path.expand(style, false, false, kNoSubdivision));
        const GpuShapeMesh& mesh = stroked->mesh;
        ASSERT_EQ(mesh.vertexCount() - stroked->builtVertices, 3 * c.bevels);
        if (c.bevels) {
            uint32_t t = stroked->builtVertices;
            GpuPointF a = placedVertex(mesh.positions(), mesh.normals(), t, 50);
            GpuPointF b = placedVertex(mesh.positions(), mesh.normals(), t + 1, 50);
            GpuPointF d = placedVertex(mesh.positions(), mesh.normals(), t + 2, 50);
            // The cross product of two sides, twice the triangle's area. Both outer corners land
            // on the same spot when the direction does not change.
            EXPECT_NEAR((b.x - a.x) * (d.y - a.y) - (b.y - a.y) * (d.x - a.x), 0, 1e-3);
        }
        // Only the draw-time step is asked for miters here, so the style can change without
        // another expand. There are no caps either, so anything in the arrays would be a tip.
        style.join = GpuStrokeStyle::kMiterJoin;
        GpuArray<GpuPointF> positions, normals;
        GpuArray<uint16_t> indices;
        ASSERT_TRUE(stroked->path.addDrawTimeGeometry(style, {}, {}, 1, positions, normals, indices));
        EXPECT_EQ(positions.count(), 0u);
        EXPECT_EQ(indices.count(), 0u);
    }
}

TEST(GpuLinePathMiter, TipReachesTheRatioOrIsCutAtTheLimit)
{
    // w = 50 on screen whatever the matrix. A right angle's ratio is
    // sqrt 2; turning back at 1 in 10 it is 1 / sin(theta / 2), about 20.07.
    const double sharp = std::sqrt(2 / (1 - 10 / std::sqrt(101.0)));
    struct Case {
        std::vector<StrokeSegment> segments;
        float limit;
        float scale; // of the matrix; the inverse divides
        // True where the corner's ratio exceeds the limit. A right angle, 1.41, passes a limit of
        // 4 but is cut at 1.2, reaching 60 instead of 70.7. The sharp turn, 20.07, is cut at 4 and
        // passes 25.
        bool cut;
        double reach; // on screen, from the join point along the bisector
    } cases[] = {
        {strokePolyline({{0, 0}, {1000, 0}, {1000, 1000}}), 4, 1, false, 50 * std::sqrt(2.0)},
        {strokePolyline({{0, 0}, {1000, 0}, {1000, 1000}}), 1.2f, 1, true, 50 * 1.2},
        {strokePolyline({{0, 0}, {1000, 0}, {1000, 1000}}), 4, 2, false, 50 * std::sqrt(2.0)},
        {strokePolyline({{0, 0}, {2000, 0}, {0, 200}}), 4, 1, true, 50 * 4.0},
        {strokePolyline({{0, 0}, {2000, 0}, {0, 200}}), 25, 1, false, 50 * sharp},
        {strokePolyline({{0, 0}, {2000, 0}, {0, -200}}), 4, 0.5f, true, 50 * 4.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        auto stroked = strokedPath(c.segments, false, kNoSubdivision);
        GpuStrokeStyle style = strokeStyle(100, GpuStrokeStyle::kMiterJoin, GpuStrokeStyle::kNoCap, c.limit);
        // The pair must stay each other's inverse: lengths are fixed on screen through one and
        // brought back to the model through the other.
        GpuAffine matrix{c.scale, 0, 0, c.scale, 0, 0}, inverse{1 / c.scale, 0, 0, 1 / c.scale, 0, 0};
        GpuArray<GpuPointF> positions, normals;
        GpuArray<uint16_t> indices;
        ASSERT_TRUE(stroked->path.addDrawTimeGeometry(style, matrix, inverse, 1, positions, normals, indices));
        // The two outer corners and the tip, one triangle; a cut tip has two end points instead
        // and needs two triangles.
        ASSERT_EQ(positions.count(), c.cut ? 4u : 3u);
        EXPECT_EQ(indices.count(), c.cut ? 6u : 3u);
        // Three points make one join, at the middle one. segments[0] holds just the start, so
        // segments[1] ends there.
        GpuPointF join{float(c.segments[1].to.x), float(c.segments[1].to.y)};
        // The join's two outer corners and the bisector between them.
        GpuPointF outer1 = placedVertex(positions, normals, 0, 50 / c.scale);
        GpuPointF outer2 = placedVertex(positions, normals, 1, 50 / c.scale);
        // The outer corners lie equally far to both sides of the bisector, so their middle, seen
        // from the join, gives its direction. It would vanish for an exact turn back, which is not
        // among the cases.
        double ux = (outer1.x + outer2.x) / 2 - join.x, uy = (outer1.y + outer2.y) / 2 - join.y;
        double ul = std::hypot(ux, uy);
        ux /= ul, uy /= ul;
        for (uint32_t i = 2; i < positions.count(); ++i) {
            // Tip vertices are placed by the CPU, so the shader must not move them again.
            EXPECT_EQ(normals[i].x, 0);
            EXPECT_EQ(normals[i].y, 0);
            // The projection on the bisector is in model units and the scale brings it to the
            // screen. At scale 2 the right angle's tip is 35.4 from the join in the model, 70.7 on
            // screen.
            double along = ((positions[i].x - join.x) * ux + (positions[i].y - join.y) * uy) * c.scale;
            EXPECT_NEAR(along, c.reach, 1e-2 * c.reach);
        }
        if (!c.cut) {
            // An uncut tip lies on the bisector itself, so its full distance equals the
            // projection. Cut ends lie to either side of it and are farther away.
            EXPECT_NEAR(distance(positions[2], join) * c.scale, c.reach, 1e-2 * c.reach);
            continue;
        }
        // The two triangles tile the cut tip's quadrilateral.
        GpuPointF corners[4] = {outer1, outer2, positions[2], positions[3]};
        // The corners are listed in vertex order, so the indices can be used on them directly.
        // Testing near each side catches a pair of triangles that overlap and leave a gap, which
        // an area sum would miss.
        for (GpuPointF p : insideEachSide(corners)) {
            bool covered = false;
            for (uint32_t t = 0; t < indices.count(); t += 3)
                covered |= insideTriangle(p, corners[indices[t]], corners[indices[t + 1]], corners[indices[t + 2]]);
            EXPECT_TRUE(covered) << p.x << "," << p.y;
        }
    }
}

TEST(GpuLinePathSquareCap, ExtendsByHalfTheScreenWidthAtLeastHalfAUnit)
{
    struct Case {
        // The extension is half of width times widthScale, raised to at least 0.5, then divided by
        // scale. For 100, 1 and 4 that is 50 / 4 = 12.5; for 0, 1 and 2 it is 0.5 / 2 = 0.25.
        float width, widthScale, scale;
        double extension; // in model units
    } cases[] = {
        {100, 1, 1, 50},
        {100, 2, 2, 50},      // 100 on screen, 50 in the model
        {100, 1, 4, 12.5},    // a width that does not scale: 50 on screen
        {100, 0.001f, 1, 0.5},
        {0, 1, 2, 0.25},      // at least half a unit on screen
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extension);
        auto stroked = strokedPath(strokePolyline({{0, 0}, {1000, 0}}), false, kNoSubdivision);
        GpuStrokeStyle style = strokeStyle(c.width, GpuStrokeStyle::kRoundJoin, GpuStrokeStyle::kSquareCap);
        GpuAffine matrix{c.scale, 0, 0, c.scale, 0, 0}, inverse{1 / c.scale, 0, 0, 1 / c.scale, 0, 0};
        GpuArray<GpuPointF> positions, normals;
        GpuArray<uint16_t> indices;
        ASSERT_TRUE(stroked->path.addDrawTimeGeometry(style, matrix, inverse, c.widthScale, positions, normals, indices));
        // Four vertices and two triangles for each of the two caps.
        ASSERT_EQ(positions.count(), 8u);
        EXPECT_EQ(indices.count(), 12u);
        // Start cap at x = 0 goes left, the end cap at 1000 right; both
        // sides of each keep the stroke's normals.
        EXPECT_NEAR(positions[2].x, -c.extension, 1e-4);
        EXPECT_NEAR(positions[3].x, -c.extension, 1e-4);
        // A wider margin than at the start cap: floats just above 1024 are about 0.00012 apart, so
        // 1e-4 would be less than one step.
        EXPECT_NEAR(positions[6].x, 1000 + c.extension, 1e-3);
        // The CPU moves the corner along the path only; the offset across it is left to the
        // normals, which point to opposite sides.
        EXPECT_EQ(positions[2].y, 0);
        EXPECT_EQ(normals[2].y, -normals[3].y);
        EXPECT_NE(normals[2].y, 0);
    }
}

TEST(GpuLinePathRoundPieces, LevelsFollowTheTolerance)
{
    // Half width 50: quartered 3 times before its square is within 1.
    struct Case {
        // A squared distance: 2500 is exactly the half width of 50, and 2499 is just too small for
        // it, so one subdivision starts.
        float tolerance;
        // Three vertices for the first triangle, then each level halves the arcs on both its
        // sides, adding 1, 2, 4 and so on per side. Three levels add 7 per side: 3 + 2 * 7 = 17.
        uint32_t capVertices;
    } cases[] = {
        {kNoSubdivision, 3},
        {2500, 3},                               // at the width: one triangle
        {2499, 3 + 2 * 1},                       // one level at least
        {1, 3 + 2 * 7},
        {0, 3 + 2 * ((1u << GpuLinePath::kMaxRoundLevels) - 1)}, // bounded, not endless
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tolerance);
        auto stroked = strokedPath(strokePolyline({{0, 0}, {1000, 0}}), false, kNoSubdivision);
        ASSERT_TRUE(stroked->path.expand(strokeStyle(100, GpuStrokeStyle::kRoundJoin, GpuStrokeStyle::kRoundCap),
                                         false, false, c.tolerance));
        uint32_t added = stroked->mesh.vertexCount() - stroked->builtVertices;
        EXPECT_EQ(added, 2 * c.capVertices);
        for (uint32_t i = stroked->builtVertices; i < stroked->mesh.vertexCount(); ++i) {
            GpuPointF p = placedVertex(stroked->mesh.positions(), stroked->mesh.normals(), i, 50);
            // Vertices left of 500 belong to the cap at 0, the others to the cap at 1000. Once
            // placed, each must lie on the circle of radius 50 around its own end, including those
            // added by subdivision.
            EXPECT_NEAR(std::hypot(p.x - (p.x < 500 ? 0 : 1000), p.y), 50, 1e-3);
        }
    }
}

TEST(GpuLinePathExpand, CapsAndJoinsPastSixteenBitsRefuseTheStroke)
{
    // 127 stroked curves of 512 vertices leave 511 indices; each of the
    // zig-zag's joins takes 3 + 1 + 2 * 127 at tolerance 0.
    struct Case {
        int curves;
        bool refused;
    } cases[] = {
        {1, false},
        {127, true},
    };
    for (const Case& c : cases) {
        std::vector<StrokeSegment> segments = {{{0, 0}}};
        // The curves' end points alternate between y = 0 and y = 100, so there is a real corner
        // between neighbours and each gets a round join.
        for (int i = 0; i < c.curves; ++i)
            segments.push_back({{(i + 1) * 100, (i % 2) * 100}, true, {i * 100 + 50, 1000}});
        auto stroked = strokedPath(segments, false, 0);
        // The arithmetic rests on this: neighbours do not share vertices, and 127 * 512 = 65024.
        // Two joins of 258 take 516, already more than the 511 left.
        ASSERT_EQ(stroked->mesh.vertexCount(), 512u * c.curves);
        GpuStrokeStyle style = strokeStyle(100, GpuStrokeStyle::kRoundJoin, GpuStrokeStyle::kRoundCap);
        EXPECT_EQ(stroked->path.expand(style, false, false, 0), !c.refused);
        if (c.refused) {
            // A refused stroke is undone completely: the positions and normals appended before the
            // limit was hit are gone again, the two arrays stay equally long, and no triangle is
            // left pointing at a removed vertex.
            EXPECT_EQ(stroked->mesh.vertexCount(), stroked->builtVertices);
            EXPECT_EQ(stroked->mesh.normals().count(), stroked->builtVertices);
            EXPECT_TRUE(stroked->path.triangleIndices().empty());
        } else {
            EXPECT_LE(stroked->mesh.vertexCount(), GpuShapeMesh::kMaxVertices);
        }
    }
}

TEST(GpuLinePathExpand, HairlinesPairNeighbouringPointsAndListsAreKeptUntilRebuilt)
{
    std::vector<StrokeSegment> segments = {{{0, 0}}, {{1000, 0}}, {{2000, 0}, true, {1500, 1000}}};
    auto stroked = strokedPath(segments, false, 4);
    const GpuEdge& curve = stroked->mesh.edges()[1];
    GpuStrokeStyle style = strokeStyle(20, GpuStrokeStyle::kRoundJoin, GpuStrokeStyle::kRoundCap);
    ASSERT_TRUE(stroked->path.expand(style, false, true, 4));
    const GpuArray<uint16_t>& pairs = stroked->path.hairlineIndices();
    // Two indices for the straight edge and two for each step of the curve, which has one step
    // fewer than points. Five points would give 2 + 2 * 4 = 10.
    ASSERT_EQ(pairs.count(), 2u + 2 * (curve.pointCount - 1u));
    EXPECT_EQ(pairs[0], 0);
    EXPECT_EQ(pairs[1], 1);
    for (uint32_t k = 0; k + 1 < curve.pointCount; ++k) {
        EXPECT_EQ(pairs[2 + 2 * k], curve.firstVertex + k);
        EXPECT_EQ(pairs[3 + 2 * k], curve.firstVertex + k + 1);
    }
    // Hairlines add no vertices; the thick list is made beside them once.
    EXPECT_EQ(stroked->mesh.vertexCount(), stroked->builtVertices);
    ASSERT_TRUE(stroked->path.expand(style, false, false, 4));
    uint32_t thick = stroked->mesh.vertexCount();
    uint32_t triangles = stroked->path.triangleIndices().count();
    // The same request again must find the list already made. Making it twice would append the
    // caps and joins a second time.
    ASSERT_TRUE(stroked->path.expand(style, false, false, 4));
    EXPECT_EQ(stroked->mesh.vertexCount(), thick);
    EXPECT_EQ(stroked->path.triangleIndices().count(), triangles);
    EXPECT_EQ(stroked->path.hairlineIndices().count(), pairs.count());
    // A rebuild after the vertices were built again starts both lists anew.
    stroked->mesh.buildVertices(4);
    // The first flag asks for the rebuild, the second for hairlines. The thick list stays empty
    // afterwards, since it is not the one requested and its old indices belonged to the earlier
    // build.
    ASSERT_TRUE(stroked->path.expand(style, true, true, 4));
    EXPECT_TRUE(stroked->path.triangleIndices().empty());
    EXPECT_FALSE(stroked->path.hairlineIndices().empty());
}

TEST(GpuLinePathBounds, CoverTheAnchorsOfItsEdges)
{
    GpuShapeMesh mesh;
    GpuLinePath path(mesh, 2);
    GpuIntRect rect{};
    // A path without edges has no bounds and reports false.
    EXPECT_FALSE(path.bounds(rect));
    mesh.edges().append(GpuEdge::curve(-40, 10, 500, 900, 30, -20));
    // In the mesh but not added to the path, so it must not widen the box.
    mesh.edges().append(GpuEdge::line(1000, 1000, 2000, 3000));
    path.addEdge(0);
    // The curve's control point (500, 900) is left out as well: xMax is 30 and yMax 10, taken from
    // the two end points.
    ASSERT_TRUE(path.bounds(rect));
    EXPECT_EQ(rect.xMin, -40);
    EXPECT_EQ(rect.yMin, -20);
    EXPECT_EQ(rect.xMax, 30);
    EXPECT_EQ(rect.yMax, 10);
}

} // namespace
} // namespace coreplayer
