/*
 * Cuts the area between a fill's edges into trapezoids, column by column, by sweeping along x.
 * Events sit in a binary heap, and m_active holds the edges under the sweep from upper to lower.
 * sweep pops an event, closes the column to its left with advanceColumn, then lets the event
 * change m_active; new neighbours are tested, which may queue further crossings. The column must
 * be closed first because its trapezoids belong to the order of edges before the event. Edges are
 * named by mesh index, while testCrossing takes positions in m_active.
 */
#include "player/gpu/tess/GpuFillPath.h"

#include <algorithm>
#include <utility>

#include "player/gpu/tess/GpuShapeMesh.h"

namespace coreplayer {

namespace {

GpuSweepEvent asEvent(const GpuActiveEdge& a)
{
    GpuSweepEvent e;
    e.y = a.rightY;
    e.dx = a.dx;
    e.dy = a.dy;
    e.kind = a.kind;
    e.edge = a.edge;
    e.secondEdge = a.secondEdge;
    return e;
}

bool sameCrossing(const GpuSweepEvent& a, const GpuSweepEvent& b)
{
    bool samePair = (a.edge == b.edge && a.secondEdge == b.secondEdge) ||
                    (a.edge == b.secondEdge && a.secondEdge == b.edge);
    return a.kind == b.kind && a.x == b.x && a.y == b.y && a.dx == b.dx && a.dy == b.dy && samePair;
}

uint32_t cacheSlot(uint32_t a, uint32_t b)
{
    // Sorting makes both orders share a slot: 2 and 5 give 62 + 85 = 147, slot 3.
    if (a > b)
        std::swap(a, b);
    return (a * 31 + b * 17) % GpuFillPath::kCacheSlots;
}

} // namespace

const GpuEdge& GpuFillPath::edgeAt(uint32_t index) const
{
    return m_mesh.edges()[index];
}

bool GpuFillPath::before(const GpuSweepEvent& p, const GpuSweepEvent& q) const
{
    return sweepOrderBefore(p, edgeAt(p.edge), q, edgeAt(q.edge), true);
}

void GpuFillPath::pushEvent(const GpuSweepEvent& e)
{
    // Grows past the room made at the start: crossings have no bound known
    // in advance.
    m_events.append(e);
    uint32_t i = m_events.count() - 1;
    while (i > 0) {
        uint32_t parent = (i - 1) / 2;
        if (!before(m_events[i], m_events[parent]))
            break;
        std::swap(m_events[i], m_events[parent]);
        i = parent;
    }
}

GpuSweepEvent GpuFillPath::popEvent()
{
    GpuSweepEvent top = m_events[0];
    // The last entry fills the root and sinks to its place. The heap must not be empty; with one
    // entry the copy is onto itself and the loop ends at once.
    m_events[0] = m_events.last();
    m_events.removeLast();
    uint32_t n = m_events.count(), i = 0;
    for (;;) {
        uint32_t first = i, left = 2 * i + 1, right = left + 1;
        if (left < n && before(m_events[left], m_events[first]))
            first = left;
        if (right < n && before(m_events[right], m_events[first]))
            first = right;
        if (first == i)
            break;
        std::swap(m_events[i], m_events[first]);
        i = first;
    }
    return top;
}

void GpuFillPath::pushEdgeEvents(uint32_t index)
{
    const GpuEdge& e = edgeAt(index);
    GpuSweepEvent start;
    start.x = float(e.x0);
    start.y = e.y0;
    start.kind = GpuSweepEvent::kStart;
    start.edge = index;
    GpuSweepEvent end = start;
    end.x = float(e.x1);
    end.y = e.y1;
    end.kind = GpuSweepEvent::kEnd;
    if (e.straight()) {
        start.dx = int32_t(int64_t(e.x1) - e.x0), start.dy = int32_t(int64_t(e.y1) - e.y0);
        end.dx = -start.dx, end.dy = -start.dy;
    } else {
        GpuVector d = e.startDirection();
        start.dx = d.dx, start.dy = d.dy;
        end.dx = int32_t(int64_t(e.x1) - e.cx), end.dy = int32_t(int64_t(e.y1) - e.cy);
    }
    pushEvent(start);
    pushEvent(end);
}

void GpuFillPath::popDuplicateCrossings(const GpuSweepEvent& e)
{
    // Repeated neighbour tests can queue one crossing several times. A copy naming the pair the
    // other way round would make handleCrossing swap the edges back.
    while (!m_events.empty() && sameCrossing(m_events[0], e))
        popEvent();
}

const GpuFillPath::CacheEntry& GpuFillPath::crossings(uint32_t first, uint32_t second)
{
    CacheEntry& entry = m_cache[cacheSlot(first, second)];
    bool hit = entry.count >= 0 && ((entry.first == first && entry.second == second) ||
                                    (entry.first == second && entry.second == first));
    // A negative count marks an unused slot. Another pair that maps to the same slot overwrites
    // the entry, so the returned reference holds this pair only until such a call.
    if (!hit) {
        entry.first = first;
        entry.second = second;
        entry.count = GpuEdge::intersect(edgeAt(first), edgeAt(second), entry.points);
    }
    return entry;
}

void GpuFillPath::testCrossing(uint32_t upper, uint32_t lower)
{
    const GpuActiveEdge& a = m_active[upper];
    const GpuActiveEdge& b = m_active[lower];
    const CacheEntry& found = crossings(a.edge, b.edge);
    for (int i = 0; i < found.count; ++i) {
        // The test is strict, so the crossing just handled is not queued again when handleCrossing
        // tests the swapped pair.
        if (found.points[i].x > m_sweepX) {
            pushCrossing(a, b, found.points[i].x, int32_t(found.points[i].y));
            return;
        }
    }
    // Two neighbours already past their crossing: one the chords missed,
    // or one they met only after it. Crossed here, at once, they keep the
    // next column from twisting across every edge the lower one passes.
    if (sweepOrderBefore(asEvent(b), edgeAt(b.edge), asEvent(a), edgeAt(a.edge), false))
        pushCrossing(a, b, m_sweepX, b.rightY);
}

void GpuFillPath::pushCrossing(const GpuActiveEdge& upper, const GpuActiveEdge& lower, float x, int32_t y)
{
    GpuSweepEvent e;
    e.x = x;
    e.y = y;
    e.dx = 0;
    e.dy = -1;
    e.kind = GpuSweepEvent::kCrossing;
    e.edge = upper.edge;
    e.secondEdge = lower.edge;
    pushEvent(e);
}

bool GpuFillPath::sweep()
{
    if (m_edges.empty())
        return false;
    uint64_t events = uint64_t(m_edges.count()) * kEventsPerEdge;
    if (events > GpuArray<GpuSweepEvent>::kMaxCount || !m_events.tryReserve(uint32_t(events)))
        return false;
    m_active.reserve(kInitialActiveEdges);
    for (uint32_t edge : m_edges)
        pushEdgeEvents(edge);
    m_previousX = m_events[0].x;
    // An empty previous column makes the first linkColumn return at once.
    m_previousColumnStart = m_previousColumnEnd = m_trapezoids.count();
    while (!m_events.empty()) {
        GpuSweepEvent e = popEvent();
        if (e.kind == GpuSweepEvent::kCrossing)
            popDuplicateCrossings(e);
        m_sweepX = e.x;
        // Columns have whole-number sides: events at 10.2 and 10.7 share column 10 and add no
        // trapezoids between them.
        if (int32_t(e.x) != int32_t(m_previousX))
            advanceColumn(e.x);
        if (e.kind == GpuSweepEvent::kEnd)
            handleEnd(e);
        else if (e.kind == GpuSweepEvent::kCrossing)
            handleCrossing(e);
        else
            handleStart(e);
    }
    m_events.reset();
    m_active.reset();
    m_edges.reset();
    return true;
}

void GpuFillPath::advanceColumn(float x)
{
    int32_t left = int32_t(m_previousX), right = int32_t(x);
    updateActiveEdges(int32_t((m_previousX + x) / 2), right);
    resortActiveEdges();
    uint32_t columnStart = m_trapezoids.count();
    emitTrapezoids(left, right);
    linkColumn(columnStart);
    m_previousColumnStart = columnStart;
    m_previousColumnEnd = m_trapezoids.count();
    m_previousX = x;
}

void GpuFillPath::updateActiveEdges(int32_t middleX, int32_t right)
{
    for (GpuActiveEdge& a : m_active) {
        const GpuEdge& e = edgeAt(a.edge);
        // The old right side becomes the new left, so adjoining columns share the very same y;
        // linkColumn compares these for equality.
        a.leftY = a.rightY;
        a.middleY = e.yAtX(middleX);
        GpuVector tangent;
        a.rightY = e.yAtXWithTangent(right, tangent);
        a.dx = tangent.dx;
        a.dy = tangent.dy;
    }
}

void GpuFillPath::resortActiveEdges()
{
    uint32_t i = 0;
    while (i + 1 < m_active.count()) {
        // Order is judged at the column's middle, since edges may touch at its sides. A swap steps
        // back to compare the moved edge with the one above: 4, 6, 2 becomes 4, 2, 6 and then 2,
        // 4, 6. Equal values stay as they are, so the pass ends.
        if (m_active[i + 1].middleY < m_active[i].middleY) {
            std::swap(m_active[i], m_active[i + 1]);
            if (i > 0)
                testCrossing(i - 1, i);
            if (i + 2 < m_active.count())
                testCrossing(i + 1, i + 2);
            if (i > 0) {
                --i;
                continue;
            }
        }
        ++i;
    }
}

void GpuFillPath::emitTrapezoids(int32_t left, int32_t right)
{
    uint32_t n = m_active.count();
    if (m_evenOdd) {
        // Successive pairs bound the filled spans; an odd edge left over bounds none.
        for (uint32_t i = 0; i + 1 < n; i += 2)
            emitTrapezoid(m_active[i], m_active[i + 1], left, right);
        return;
    }
    int32_t winding = 0;
    uint32_t open = 0;
    for (uint32_t i = 0; i < n; ++i) {
        bool negative = edgeAt(m_active[i].edge).flags & GpuEdge::kNegativeWinding;
        int32_t before = winding;
        winding += negative ? -1 : 1;
        // A span opens when the winding leaves zero and closes when it returns, so inner edges are
        // dropped: +1, +1, -1, -1 runs 1, 2, 1, 0 and gives one trapezoid from the first edge to
        // the last.
        if (before == 0)
            open = i;
        else if (winding == 0)
            emitTrapezoid(m_active[open], m_active[i], left, right);
    }
}

void GpuFillPath::emitTrapezoid(const GpuActiveEdge& upper, const GpuActiveEdge& lower, int32_t left, int32_t right)
{
    GpuTrapezoid t;
    t.xLeft = left;
    t.xRight = right;
    // Inside the column where two edges cross, one side may find them still
    // in the other order: that side closes to a point, the crossing's
    // neighbourhood, rather than twisting the piece.
    t.yUpperLeft = upper.leftY;
    t.yUpperRight = upper.rightY;
    // With the upper edge at 50 and the lower at 47, the lower corner is taken as 50 and the side
    // has no height.
    t.yLowerRight = std::max(lower.rightY, upper.rightY);
    t.yLowerLeft = std::max(lower.leftY, upper.leftY);
    t.upperEdge = upper.edge;
    t.lowerEdge = lower.edge;
    m_trapezoids.append(t);
}

bool GpuFillPath::continues(uint32_t from, uint32_t into) const
{
    if (from == into)
        return true;
    const GpuEdge& a = edgeAt(from);
    const GpuEdge& b = edgeAt(into);
    return b.x0 == a.x1 && b.y0 == a.y1;
}

void GpuFillPath::linkColumn(uint32_t columnStart)
{
    if (m_previousColumnStart == m_previousColumnEnd)
        return;
    for (uint32_t ti = columnStart; ti < m_trapezoids.count(); ++ti) {
        GpuTrapezoid& t = m_trapezoids[ti];
        // A left side closed to a point has nothing to join, so it starts a chain.
        if (t.yLowerLeft == t.yUpperLeft)
            continue;
        for (uint32_t pi = m_previousColumnStart; pi < m_previousColumnEnd; ++pi) {
            GpuTrapezoid& p = m_trapezoids[pi];
            // A trapezoid takes one successor, and both corners must agree: a right side from 100
            // to 200 continues only into a left side from 100 to 200. Otherwise the chain stops
            // there and a new one starts.
            if (p.next != GpuTrapezoid::kNone || p.yUpperRight != t.yUpperLeft || p.yLowerRight != t.yLowerLeft)
                continue;
            if (!continues(p.upperEdge, t.upperEdge) || !continues(p.lowerEdge, t.lowerEdge))
                continue;
            p.next = ti;
            t.prev = pi;
            break;
        }
    }
}

int32_t GpuFillPath::findActive(uint32_t edge) const
{
    for (uint32_t i = 0; i < m_active.count(); ++i) {
        if (m_active[i].edge == edge)
            return int32_t(i);
    }
    return -1;
}

void GpuFillPath::handleEnd(const GpuSweepEvent& e)
{
    int32_t i = findActive(e.edge);
    if (i < 0)
        return;
    m_active.remove(uint32_t(i));
    // Removal makes the edges on either side neighbours, and a crossing between them may not have
    // been queued yet.
    if (i > 0 && uint32_t(i) < m_active.count())
        testCrossing(uint32_t(i - 1), uint32_t(i));
}

void GpuFillPath::handleCrossing(const GpuSweepEvent& e)
{
    int32_t g = findActive(e.edge), h = findActive(e.secondEdge);
    // The event may be stale: an edge has ended, or the pair has already changed places, in
    // resortActiveEdges for instance.
    if (g < 0 || h < 0 || g >= h)
        return;
    // The two need not be adjacent. Each edge's new neighbours are tested afterwards, and the pair
    // itself last, as curves can cross more than once.
    std::swap(m_active[uint32_t(g)], m_active[uint32_t(h)]);
    int32_t n = int32_t(m_active.count());
    if (g + 1 != h)
        testCrossing(uint32_t(g), uint32_t(g + 1));
    if (g > 0)
        testCrossing(uint32_t(g - 1), uint32_t(g));
    if (h + 1 < n)
        testCrossing(uint32_t(h), uint32_t(h + 1));
    if (h - 1 != g)
        testCrossing(uint32_t(h - 1), uint32_t(h));
    testCrossing(uint32_t(g), uint32_t(h));
}

void GpuFillPath::handleStart(const GpuSweepEvent& e)
{
    GpuActiveEdge entry;
    entry.leftY = entry.rightY = entry.middleY = e.y;
    entry.dx = e.dx;
    entry.dy = e.dy;
    entry.kind = GpuSweepEvent::kStart;
    entry.edge = e.edge;
    const GpuEdge& edge = edgeAt(e.edge);
    GpuSweepEvent probe = asEvent(entry);
    uint32_t low = 0, high = m_active.count();
    while (low < high) {
        uint32_t mid = (low + high) / 2;
        const GpuActiveEdge& a = m_active[mid];
        // Binary search for the first entry that does not sort before the new edge; it needs
        // m_active to be in order.
        if (sweepOrderBefore(asEvent(a), edgeAt(a.edge), probe, edge, false))
            low = mid + 1;
        else
            high = mid;
    }
    m_active.insert(low, entry);
    if (low > 0)
        testCrossing(low - 1, low);
    if (low + 1 < m_active.count())
        testCrossing(low, low + 1);
}

} // namespace coreplayer
