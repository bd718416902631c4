/*
 * Expands stroked edges into index lists over the mesh: point pairs for hairlines, or triangles
 * with round caps and joins for wider strokes. Both sides of an edge already stand in the mesh,
 * the second pointCount vertices after the first, while caps and joins append vertices of their
 * own. The vertices of one cap or join share a position and differ in their normals, so they cover
 * no area until the shader moves them. Edges and joins must be added before expand, which fills a
 * list only when it is empty.
 */
#include "player/gpu/tess/GpuLinePath.h"

#include <algorithm>
#include <cmath>

#include "player/gpu/tess/GpuShapeMesh.h"

namespace coreplayer {

namespace {

// Below this the integer-derived normals are taken as parallel.
constexpr float kParallel = 0.0001f;
// Turns sharper than about 90 degrees get a middle vertex first.
constexpr float kSharpTurn = -0.01f;

GpuPointF stepNormal(float ax, float ay, float bx, float by)
{
    return {ay - by, bx - ax};
}

float cross(GpuPointF r, GpuPointF s)
{
    return r.x * s.y - r.y * s.x;
}

float dot(GpuPointF r, GpuPointF s)
{
    return r.x * s.x + r.y * s.y;
}

GpuPointF normalized(GpuPointF v)
{
    float length = std::sqrt(dot(v, v));
    return length > 0 ? GpuPointF{v.x / length, v.y / length} : v;
}

// How often a length is quartered before its square is within the tolerance.
int roundLevels(float length, float tolerance)
{
    int levels = 0;
    // Halving an arc cuts its bow to about a quarter, hence the factor. A length of 20 with
    // tolerance 1 goes 20, 5, 1.25, 0.3125 and gives 3 levels, unless kMaxRoundLevels ends it
    // sooner.
    while (length * length > tolerance && levels < GpuLinePath::kMaxRoundLevels) {
        length *= 0.25f;
        ++levels;
    }
    return levels;
}

} // namespace

void GpuLinePath::addJoin(int32_t ax, int32_t ay, int32_t bx, int32_t by, int32_t cx, int32_t cy)
{
    if (m_joins.capacity() == 0)
        m_joins.reserve(kFirstJoinRoom);
    int32_t* record = m_joins.appendUninitialized(kJoinValues);
    const int32_t values[kJoinValues] = {ax, ay, bx, by, cx, cy};
    std::copy(values, values + kJoinValues, record);
}

void GpuLinePath::shrink()
{
    m_edges.shrink();
    m_hairlineIndices.shrink();
    m_triangleIndices.shrink();
    m_joins.shrink();
}

bool GpuLinePath::expand(const GpuStrokeStyle& style, bool rebuild, bool hairline, float tolerance)
{
    if (rebuild) {
        m_hairlineIndices.clear();
        m_triangleIndices.clear();
    }
    // A filled list is kept even if style or tolerance has changed; only rebuild empties it.
    // Clearing the lists leaves the vertices of earlier caps and joins in the mesh.
    if (m_edges.empty() || !(hairline ? m_hairlineIndices : m_triangleIndices).empty())
        return true;
    if (hairline) {
        expandHairlines();
        return true;
    }
    uint32_t builtVertices = m_mesh.vertexCount();
    expandTriangles(style, tolerance);
    if (m_mesh.vertexCount() <= GpuShapeMesh::kMaxVertices)
        return true;
    // Positions and normals are cut back together, since one index serves both. The wrapped
    // indices go too, and the empty list makes the next triangle call try again.
    m_mesh.positions().setCount(builtVertices);
    m_mesh.normals().setCount(builtVertices);
    m_triangleIndices.clear();
    return false;
}

void GpuLinePath::expandHairlines()
{
    for (uint16_t index : m_edges) {
        const GpuEdge& edge = m_mesh.edges()[index];
        uint32_t h = edge.firstVertex;
        // pointCount must be at least 1, or the unsigned subtraction wraps. First vertex 10 with 3
        // points gives the pairs 10, 11 and 11, 12.
        uint16_t* pair = m_hairlineIndices.appendUninitialized(2 * (edge.pointCount - 1u));
        for (uint32_t k = 0; k + 1 < edge.pointCount; ++k) {
            *pair++ = uint16_t(h + k);
            *pair++ = uint16_t(h + k + 1);
        }
    }
}

void GpuLinePath::expandTriangles(const GpuStrokeStyle& style, float tolerance)
{
    float halfWidth = style.width * 0.5f;
    bool roundCaps = style.startCap == GpuStrokeStyle::kRoundCap || style.endCap == GpuStrokeStyle::kRoundCap;
    for (uint16_t index : m_edges) {
        const GpuEdge& edge = m_mesh.edges()[index];
        uint32_t n = edge.pointCount;
        for (uint32_t k = 0; k + 1 < n; ++k) {
            uint32_t i = edge.firstVertex + k, o = i + n;
            // Each step is a quad between the two sides: first vertex 10 with 3 points gives (10,
            // 11, 13), (11, 14, 13), then (11, 12, 14), (12, 15, 14).
            addTriangle(i, i + 1, o);
            addTriangle(i + 1, o + 1, o);
        }
        if (roundCaps)
            addRoundCaps(edge, style, halfWidth, tolerance);
    }
    addJoins(style.join, halfWidth, tolerance);
}

void GpuLinePath::addRoundCaps(const GpuEdge& edge, const GpuStrokeStyle& style, float halfWidth, float tolerance)
{
    if ((edge.flags & GpuEdge::kOpensSubpath) && style.startCap == GpuStrokeStyle::kRoundCap) {
        CapPoint cap = startCap(edge);
        addRoundCap(cap.point, cap.normal, halfWidth, tolerance);
    }
    if ((edge.flags & GpuEdge::kEndsSubpath) && style.endCap == GpuStrokeStyle::kRoundCap) {
        CapPoint cap = endCap(edge);
        addRoundCap(cap.point, cap.normal, halfWidth, tolerance);
    }
}

// The path's own start, with the normal of its step toward the control
// point (the other anchor of a straight edge).
GpuLinePath::CapPoint GpuLinePath::startCap(const GpuEdge& edge)
{
    bool reversed = edge.reversed();
    float sx = float(reversed ? edge.x1 : edge.x0), sy = float(reversed ? edge.y1 : edge.y0);
    float qx = float(edge.straight() ? (reversed ? edge.x0 : edge.x1) : edge.cx);
    float qy = float(edge.straight() ? (reversed ? edge.y0 : edge.y1) : edge.cy);
    return {{sx, sy}, stepNormal(sx, sy, qx, qy)};
}

// The step is taken from the end back into the path, so that addRoundCap can turn the normals of
// both ends outward by one rule. An unreversed straight edge from (0, 0) to (10, 0) ends with
// normal (0, -10), which gives the outward (10, 0).
GpuLinePath::CapPoint GpuLinePath::endCap(const GpuEdge& edge)
{
    bool reversed = edge.reversed();
    float ex = float(reversed ? edge.x0 : edge.x1), ey = float(reversed ? edge.y0 : edge.y1);
    float qx = float(edge.straight() ? (reversed ? edge.x1 : edge.x0) : edge.cx);
    float qy = float(edge.straight() ? (reversed ? edge.y1 : edge.y0) : edge.cy);
    return {{ex, ey}, stepNormal(ex, ey, qx, qy)};
}

void GpuLinePath::addRoundCap(GpuPointF point, GpuPointF normal, float halfWidth, float tolerance)
{
    if (normal.x == 0 && normal.y == 0)
        return;
    GpuPointF back{-normal.x, -normal.y};
    GpuPointF out{-normal.y, normal.x};
    uint32_t v = addVertex(point, normal);
    addVertex(point, back);
    addVertex(point, out);
    addTriangle(v, v + 1, v + 2);
    if (tolerance >= halfWidth * halfWidth)
        return;
    int levels = std::max(roundLevels(halfWidth, tolerance), 1);
    subdivide(v, normal, v + 2, out, point, levels);
    subdivide(v + 1, back, v + 2, out, point, levels);
}

void GpuLinePath::addJoins(int32_t join, float halfWidth, float tolerance)
{
    for (uint32_t i = 0; i + kJoinValues <= m_joins.count(); i += kJoinValues)
        expandJoin(join, m_joins.data() + i, halfWidth, tolerance);
}

void GpuLinePath::expandJoin(int32_t join, const int32_t* record, float halfWidth, float tolerance)
{
    float ax = float(record[0]), ay = float(record[1]), bx = float(record[2]), by = float(record[3]);
    float cx = float(record[4]), cy = float(record[5]);
    GpuPointF at{bx, by};
    GpuPointF outgoing = stepNormal(bx, by, cx, cy);
    GpuPointF r = stepNormal(ax, ay, bx, by), s = outgoing;
    float turn = cross(r, s);
    // Both normals have to lie on the outer side of the bend, and the exchange also leaves
    // cross(r, s) at or below zero, which addRoundJoin relies on. For (0, 0), (10, 0), (10, 10),
    // turn is 100 and the normals become (10, 0) and (0, -10).
    if (turn > 0) {
        GpuPointF exchanged = r;
        r = {-s.x, -s.y};
        s = {-exchanged.x, -exchanged.y};
    }
    if (std::fabs(turn) < kParallel && dot(r, s) < 0) {
        // The path turns back on itself: only a round join closes the end.
        if (join == GpuStrokeStyle::kRoundJoin)
            addRoundCap(at, outgoing, halfWidth, tolerance);
        return;
    }
    uint32_t t = addVertex(at, {0, 0});
    addVertex(at, r);
    addVertex(at, s);
    addTriangle(t, t + 1, t + 2);
    if (join != GpuStrokeStyle::kRoundJoin || tolerance > halfWidth * halfWidth)
        return;
    // The normals are as long as their steps, and a midpoint between unequal ones would lean to
    // the longer, hence the unit vectors.
    addRoundJoin(t, normalized(r), normalized(s), at, halfWidth, tolerance);
}

void GpuLinePath::addRoundJoin(uint32_t bevel, GpuPointF r, GpuPointF s, GpuPointF at, float halfWidth,
                               float tolerance)
{
    float g = dot(r, s);
    if (g < kSharpTurn) {
        int levels = roundLevels(halfWidth, tolerance);
        // Half the difference of the normals, turned a quarter: near a full reversal its length
        // stays close to 1, where their average would shrink to nothing. Normals (1, 0) and (-0.6,
        // -0.8) give (0.4, -0.8), on the outer side.
        GpuPointF middle{(r.y - s.y) * 0.5f, (s.x - r.x) * 0.5f};
        uint32_t m = addVertex(at, middle);
        addTriangle(bevel + 1, bevel + 2, m);
        subdivide(bevel + 1, r, m, middle, at, levels);
        subdivide(bevel + 2, s, m, middle, at, levels);
        return;
    }
    // The arc bows past the bevel by no more than this length. A straight run has g = 1 and gets
    // no levels.
    subdivide(bevel + 1, r, bevel + 2, s, at, roundLevels((1 - g) * halfWidth, tolerance));
}

// Fills the arc between two normals: one triangle on the chord from a to b, then the same for both
// halves. L levels add 2^L - 1 vertices and as many triangles, 7 for 3 levels.
void GpuLinePath::subdivide(uint32_t a, GpuPointF na, uint32_t b, GpuPointF nb, GpuPointF at, int levels)
{
    if (levels <= 0)
        return;
    // Not normalised: the shader normalises every normal it moves along.
    GpuPointF middle{(na.x + nb.x) * 0.5f, (na.y + nb.y) * 0.5f};
    uint32_t f = addVertex(at, middle);
    addTriangle(a, b, f);
    subdivide(a, na, f, middle, at, levels - 1);
    subdivide(b, nb, f, middle, at, levels - 1);
}

uint32_t GpuLinePath::addVertex(GpuPointF position, GpuPointF normal)
{
    uint32_t index = m_mesh.vertexCount();
    m_mesh.positions().append(position);
    m_mesh.normals().append(normal);
    return index;
}

// Indices past 16 bits wrap here; expand takes the whole stroke back then.
void GpuLinePath::addTriangle(uint32_t a, uint32_t b, uint32_t c)
{
    uint16_t* triangle = m_triangleIndices.appendUninitialized(3);
    triangle[0] = uint16_t(a);
    triangle[1] = uint16_t(b);
    triangle[2] = uint16_t(c);
}

bool GpuLinePath::bounds(GpuIntRect& rect) const
{
    if (m_edges.empty())
        return false;
    // The inverted start lets the first anchor set all four sides. Control points and line width
    // do not count, so the drawn stroke can reach past rect.
    rect = {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (uint16_t index : m_edges) {
        const GpuEdge& edge = m_mesh.edges()[index];
        rect.xMin = std::min({rect.xMin, edge.x0, edge.x1});
        rect.yMin = std::min({rect.yMin, edge.y0, edge.y1});
        rect.xMax = std::max({rect.xMax, edge.x0, edge.x1});
        rect.yMax = std::max({rect.yMax, edge.y0, edge.y1});
    }
    return true;
}

} // namespace coreplayer
