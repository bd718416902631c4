/*
 * Cuts the area covered by linked trapezoids into triangles, as 16-bit vertex indices in
 * m_triangles. Each run of trapezoids joined by next becomes one polygon, held as a lower and an
 * upper list of vertices from left to right. The two lists are merged by x and cut with a stack of
 * pending vertices, after which the right end gets up to two patch triangles. Positions are read
 * but not added here, so corner vertices and flattened edge points must be in the mesh before
 * triangulate runs.
 */
#include "player/gpu/tess/GpuFillPath.h"

#include "player/gpu/tess/GpuShapeMesh.h"

namespace coreplayer {

namespace {

float cross(GpuPointF a, GpuPointF b)
{
    return a.x * b.y - b.x * a.y;
}

GpuPointF minus(GpuPointF a, GpuPointF b)
{
    return {a.x - b.x, a.y - b.y};
}

// A vertex of the polygon: its place in its chain, and which chain.
struct Code {
    uint32_t position;
    bool upper;
};

class MonotonePolygon {
public:
    MonotonePolygon(const GpuArray<uint16_t>& lower, const GpuArray<uint16_t>& upper, const GpuPointF* points)
        : m_lower(lower), m_upper(upper), m_points(points)
    {
    }

    uint16_t vertex(Code c) const { return c.upper ? m_upper[c.position] : m_lower[c.position]; }
    GpuPointF point(Code c) const { return m_points[vertex(c)]; }
    bool isLast(Code c) const { return c.position + 1 == (c.upper ? m_upper.count() : m_lower.count()); }
    bool remaining() const { return m_nextLower < m_lower.count() || m_nextUpper < m_upper.count(); }

    // Tells whether v and w share a polygon side. Within one chain the test is one-way: v has to
    // be the later vertex. Across the chains only first to first, the left side, and last to last,
    // the right side, connect.
    bool adjacent(Code v, Code w) const
    {
        if (v.upper == w.upper)
            return v.position == w.position + 1;
        return (v.position == 0 && w.position == 0) || (isLast(v) && isLast(w));
    }

    // Merges the chains by ascending x; at least one must have a vertex left, or the lower one is
    // read past its end. On equal x it stays on the lower chain when the newest of several pending
    // vertices is a lower one, so that the vertex taken follows the top of the stack.
    Code next(const GpuArray<Code>& stack)
    {
        bool lowerLeft = m_nextLower < m_lower.count(), upperLeft = m_nextUpper < m_upper.count();
        bool takeUpper;
        if (lowerLeft && upperLeft) {
            float lx = m_points[m_lower[m_nextLower]].x, ux = m_points[m_upper[m_nextUpper]].x;
            if (lx != ux)
                takeUpper = ux < lx;
            else
                takeUpper = !(stack.count() > 1 && !stack.last().upper);
        } else {
            takeUpper = upperLeft;
        }
        return takeUpper ? Code{m_nextUpper++, true} : Code{m_nextLower++, false};
    }

private:
    const GpuArray<uint16_t>& m_lower;
    const GpuArray<uint16_t>& m_upper;
    const GpuPointF* m_points;
    uint32_t m_nextLower = 0;
    uint32_t m_nextUpper = 0;
};

} // namespace

void GpuFillPath::emit(uint16_t a, uint16_t b, uint16_t c)
{
    uint16_t* t = m_triangles.appendUninitialized(3);
    t[0] = a, t[1] = b, t[2] = c;
}

void GpuFillPath::triangulate()
{
    m_triangles.clear();
    for (uint32_t i = 0; i < m_trapezoids.count(); ++i) {
        if (m_trapezoids[i].prev == GpuTrapezoid::kNone && m_trapezoids[i].firstVertex != GpuTrapezoid::kNoVertex)
            triangulateChain(i);
    }
}

// Skips the leading points at or before the left corner, which the chain holds as a vertex of its
// own. Points are taken to run left to right: after the first one past the corner, the rest go in
// unchecked.
void GpuFillPath::appendEdgePoints(GpuArray<uint16_t>& chain, uint32_t edge, int32_t xLeft, int32_t yLeft)
{
    const GpuEdge& e = edgeAt(edge);
    const GpuPointF* points = m_mesh.positions().data();
    uint32_t k = 0;
    for (; k < e.pointCount; ++k) {
        GpuPointF p = points[e.firstVertex + k];
        if (p.x > float(xLeft) || (p.x == float(xLeft) && p.y > float(yLeft)))
            break;
    }
    for (; k < e.pointCount; ++k)
        chain.append(uint16_t(e.firstVertex + k));
}

void GpuFillPath::triangulateChain(uint32_t start)
{
    const GpuTrapezoid& s = m_trapezoids[start];
    const GpuPointF* points = m_mesh.positions().data();
    GpuArray<uint16_t> lower, upper;
    lower.append(s.firstVertex);
    upper.append(uint16_t(s.firstVertex + 1));
    appendEdgePoints(lower, s.lowerEdge, s.xLeft, s.yLowerLeft);
    appendEdgePoints(upper, s.upperEdge, s.xLeft, s.yUpperLeft);
    uint32_t last = start;
    while (m_trapezoids[last].next != GpuTrapezoid::kNone) {
        const GpuTrapezoid& previous = m_trapezoids[last];
        last = previous.next;
        const GpuTrapezoid& t = m_trapezoids[last];
        if (t.lowerEdge != previous.lowerEdge)
            appendEdgePoints(lower, t.lowerEdge, s.xLeft, s.yLowerLeft);
        if (t.upperEdge != previous.upperEdge)
            appendEdgePoints(upper, t.upperEdge, s.xLeft, s.yUpperLeft);
    }
    const GpuTrapezoid& z = m_trapezoids[last];
    auto beyond = [&](uint16_t v, int32_t y) {
        GpuPointF p = points[v];
        return p.x > float(z.xRight) || (p.x == float(z.xRight) && p.y >= float(y));
    };
    // An edge may run on past the chain's right side, and its points there are dropped. The left
    // corner stays in any case, so neither list becomes empty.
    while (lower.count() > 1 && beyond(lower.last(), z.yLowerRight))
        lower.removeLast();
    while (upper.count() > 1 && beyond(upper.last(), z.yUpperRight))
        upper.removeLast();
    // A lone trapezoid has its right corners at firstVertex + 2 and + 3; in a longer chain the
    // last trapezoid's firstVertex names its right corners.
    uint16_t rightCorner = last == start ? uint16_t(s.firstVertex + 2) : z.firstVertex;
    lower.append(rightCorner);
    upper.append(uint16_t(rightCorner + 1));
    triangulatePolygon(lower, upper);
    fixRightSide(z, z.upperEdge, upper.last(), true);
    fixRightSide(z, z.lowerEdge, lower.last(), false);
}

// Closes the sliver between the flattened edge and the right corner when the edge runs on past the
// trapezoid. The sign of turn tells whether the corner lies inside the piece that crosses xRight.
// With an upper corner at (0, 0) and points (-2, -1) and (2, -1), turn is 2 + 2 = 4 and the
// triangle is added.
void GpuFillPath::fixRightSide(const GpuTrapezoid& last, uint32_t edge, uint16_t corner, bool upper)
{
    const GpuEdge& e = edgeAt(edge);
    if (last.xRight >= e.x1 || e.pointCount < 2)
        return;
    const GpuPointF* points = m_mesh.positions().data();
    uint32_t i = e.firstVertex;
    for (uint32_t k = 0; k + 1 < e.pointCount && points[e.firstVertex + k + 1].x <= float(last.xRight); ++k)
        i = e.firstVertex + k + 1;
    if (i + 1 >= e.firstVertex + e.pointCount)
        return;
    float turn = cross(minus(points[i], points[corner]), minus(points[i + 1], points[corner]));
    if (upper ? turn > 0 : turn <= 0)
        emit(uint16_t(i), corner, uint16_t(i + 1));
}

// A plain trapezoid with lower 0, 2 and upper 1, 3 shows the walk: 1 and 0 are stacked, 2 follows
// 0 and cuts (1, 2, 0), then 3 touches both ends of the stack and the final fan adds (3, 1, 2).
void GpuFillPath::triangulatePolygon(const GpuArray<uint16_t>& lower, const GpuArray<uint16_t>& upper)
{
    if (lower.empty() || upper.empty() || lower.count() + upper.count() < 3)
        return;
    const GpuPointF* points = m_mesh.positions().data();
    MonotonePolygon polygon(lower, upper, points);
    m_triangles.reserve(3 * (lower.count() + upper.count()));
    // Grows past its first room: a long concave chain may keep many
    // vertices pending.
    GpuArray<Code> stack;
    stack.append(polygon.next(stack));
    stack.append(polygon.next(stack));
    bool closed = false;
    Code v{};
    while (polygon.remaining()) {
        v = polygon.next(stack);
        // Both start vertices have the same x, so their order is free. The swap puts v's neighbour
        // on top, and v then goes through the turn test instead of the unchecked fan.
        if (stack.count() == 2 && stack[1].position == 0 && v.upper == stack[0].upper &&
            polygon.point(stack[0]).x == polygon.point(stack[1]).x)
            std::swap(stack[0], stack[1]);
        bool toBottom = polygon.adjacent(v, stack[0]);
        bool toTop = polygon.adjacent(v, stack.last());
        if (toBottom && toTop) {
            closed = true;
            break;
        }
        if (toBottom) {
            for (uint32_t j = 0; j + 1 < stack.count(); ++j)
                emit(polygon.vertex(v), polygon.vertex(stack[j]), polygon.vertex(stack[j + 1]));
            Code top = stack.last();
            stack.clear();
            stack.append(top);
            stack.append(v);
            continue;
        }
        if (toTop) {
            while (stack.count() >= 2) {
                Code a = stack[stack.count() - 2], b = stack.last();
                GpuPointF pv = polygon.point(v), pa = polygon.point(a), pb = polygon.point(b);
                // For an upper v at (2, 0) and a at (0, 0), b at (1, -1) gives -2 and is cut off,
                // while b at (1, 1) gives 2 and has to wait. Zero passes too, so points in line do
                // not pile up.
                bool convex = v.upper ? cross(minus(pv, pa), minus(pb, pa)) <= 0
                                      : cross(minus(pa, pv), minus(pb, pv)) <= 0;
                if (!convex)
                    break;
                if (v.upper)
                    emit(polygon.vertex(v), polygon.vertex(a), polygon.vertex(b));
                else
                    emit(polygon.vertex(a), polygon.vertex(v), polygon.vertex(b));
                stack.removeLast();
            }
        }
        // A vertex next to neither end comes only from degenerate chains:
        // kept pending so that the walk goes on.
        stack.append(v);
    }
    // No vertex touched both ends of the stack, so the newest pending one becomes the centre of
    // the last fan.
    if (!closed) {
        v = stack.last();
        stack.removeLast();
    }
    for (uint32_t j = 0; j + 1 < stack.count(); ++j)
        emit(polygon.vertex(v), polygon.vertex(stack[j]), polygon.vertex(stack[j + 1]));
}

} // namespace coreplayer
