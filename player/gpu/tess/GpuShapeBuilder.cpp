/*
 * Holds each path segment back until the next command shows whether its subpath goes on, ends or
 * closes, since flags and joins depend on that. lineTo and curveTo emit the held segment, record
 * the join at the pen and hold the new one; moveTo, style changes and finish flush it. An emitted
 * segment is cut into monotone pieces, which go into the mesh and are filed by index under the
 * current paths. Path and style commands do nothing until begin has made a mesh.
 */
#include "player/gpu/tess/GpuShapeBuilder.h"

namespace coreplayer {

GpuShapeBuilder::~GpuShapeBuilder() = default;

void GpuShapeBuilder::begin(uint32_t fillCount, uint32_t lineCount)
{
    m_pen = m_curveStart = m_segmentStart = m_subpathStart = m_firstTangentPoint = Point{};
    m_fill0 = m_fill1 = m_line = 0;
    // These point into a mesh the builder may no longer own, so they are cleared before the new
    // one is used.
    m_fill0Path = m_fill1Path = nullptr;
    m_linePath = nullptr;
    m_noPending = true;
    m_segmentFlags = GpuEdge::kOpensSubpath;
    m_subpathFirstEdge = 0;
    m_mesh = std::make_unique<GpuShapeMesh>();
    m_mesh->sizeStyles(fillCount, lineCount);
    if (m_immediate)
        m_mesh->setImmediate(true);
}

std::unique_ptr<GpuShapeMesh> GpuShapeBuilder::finish()
{
    if (!m_mesh)
        return nullptr;
    // The last segment is still held back and must reach its fill paths before they are swept.
    flushPending();
    // A path that cannot be swept keeps no trapezoids and draws nothing;
    // the rest of the shape still draws.
    for (GpuFillPath* path : m_mesh->fillPaths())
        path->sweep();
    m_mesh->shrink();
    m_fill0Path = m_fill1Path = nullptr;
    m_linePath = nullptr;
    return std::move(m_mesh);
}

void GpuShapeBuilder::setWindingOverride(bool override, bool evenOdd)
{
    m_windingOverride = override;
    m_overrideEvenOdd = evenOdd;
}

void GpuShapeBuilder::setFill0(uint32_t index, bool evenOdd)
{
    setFill(m_fill0, m_fill0Path, index, evenOdd);
}

void GpuShapeBuilder::setFill1(uint32_t index, bool evenOdd)
{
    setFill(m_fill1, m_fill1Path, index, evenOdd);
}

void GpuShapeBuilder::setFill(uint32_t& side, GpuFillPath*& path, uint32_t index, bool evenOdd)
{
    if (!m_mesh)
        return;
    // Index 7 becomes 1, but 0 stays 0, so a side without a fill remains open.
    if (index && m_singleFill) {
        index = 1;
        if (m_windingOverride)
            evenOdd = m_overrideEvenOdd;
    }
    // The held segment was drawn under the old style and must be filed before the path pointer
    // changes.
    flushPending();
    // A style change also starts a new stroked subpath, so closing is judged from the pen's
    // position here.
    m_subpathStart = m_pen;
    side = index;
    if (!index)
        path = nullptr;
    else if (!path || path->styleIndex() != int32_t(index))
        path = &m_mesh->fillPathFor(int32_t(index), evenOdd);
}

void GpuShapeBuilder::setLine(uint32_t index)
{
    if (!m_mesh || (index && m_singleFill))
        return;
    flushPending();
    m_subpathStart = m_pen;
    m_line = index;
    m_linePath = index ? &m_mesh->linePathFor(int32_t(index)) : nullptr;
}

void GpuShapeBuilder::moveTo(int32_t x, int32_t y)
{
    if (!m_mesh)
        return;
    flushPending();
    m_pen = m_subpathStart = Point{x, y};
    m_segmentFlags = GpuEdge::kOpensSubpath;
    m_noPending = true;
}

void GpuShapeBuilder::lineTo(int32_t x, int32_t y)
{
    const Point to{x, y};
    // A line of no length is dropped, as it would give a join no direction.
    if (!m_mesh || to == m_pen)
        return;
    // This leaves m_noPending alone, so the test below still tells whether a segment came before
    // and a join is due.
    emitPending();
    if (m_noPending)
        m_firstTangentPoint = to;
    else
        recordJoin(m_segmentStart, to);
    m_pendingIsLine = true;
    m_noPending = false;
    m_segmentStart = m_pen;
    m_pen = to;
}

void GpuShapeBuilder::curveTo(int32_t cx, int32_t cy, int32_t x, int32_t y)
{
    const Point control{cx, cy}, to{x, y};
    // With its control point on either end the curve is a straight line, and a tangent taken from
    // that control point would have no length.
    if (control == m_pen || control == to) {
        lineTo(x, y);
        return;
    }
    if (!m_mesh)
        return;
    emitPending();
    if (m_noPending)
        m_firstTangentPoint = control;
    else
        recordJoin(m_segmentStart, control);
    m_pendingIsLine = false;
    m_noPending = false;
    m_curveStart = m_pen;
    // The control point gives the curve's outgoing tangent at its end, so the next join reads it
    // from here just as it reads a line's start.
    m_segmentStart = control;
    m_pen = to;
}

// The join at the pen, from the point giving the incoming tangent to the one
// giving the outgoing tangent.
void GpuShapeBuilder::recordJoin(Point before, Point after)
{
    if (m_linePath)
        m_linePath->addJoin(before.x, before.y, m_pen.x, m_pen.y, after.x, after.y);
}

void GpuShapeBuilder::emitPending()
{
    if (m_noPending)
        return;
    if (m_pendingIsLine)
        addEdge(GpuEdge::line(m_segmentStart.x, m_segmentStart.y, m_pen.x, m_pen.y, m_segmentFlags));
    else
        addEdge(GpuEdge::curve(m_curveStart.x, m_curveStart.y, m_segmentStart.x, m_segmentStart.y, m_pen.x, m_pen.y,
                               m_segmentFlags));
    // Only the first segment of a subpath carries the opening flag.
    m_segmentFlags = 0;
}

void GpuShapeBuilder::flushPending()
{
    if (m_noPending)
        return;
    if (m_linePath) {
        // A path from (0, 0) through (10, 0) and (10, 10) back to (0, 0) closes with a join; one
        // stopping at (10, 10) gets the end flag instead.
        if (m_pen == m_subpathStart)
            closeLineSubpath();
        else
            m_segmentFlags |= GpuEdge::kEndsSubpath;
    }
    emitPending();
    m_segmentFlags = GpuEdge::kOpensSubpath;
    m_noPending = true;
}

// A stroked subpath back at its start has no caps: a join takes their place.
void GpuShapeBuilder::closeLineSubpath()
{
    // While the pending segment is the subpath's first it still holds the
    // start flag; else the subpath's first edge took it. Edges before the
    // subpath keep theirs: they cap other subpaths.
    const bool firstPending = m_segmentFlags & GpuEdge::kOpensSubpath;
    m_segmentFlags = 0;
    if (!firstPending) {
        const GpuArray<uint16_t>& edges = m_linePath->edges();
        // Searches from the newest edge back and stops at the first one older than the subpath, so
        // earlier subpaths keep their flags.
        for (uint32_t i = edges.count(); i-- > 0 && edges[i] >= m_subpathFirstEdge;) {
            GpuEdge& edge = m_mesh->edges()[edges[i]];
            if (edge.flags & GpuEdge::kOpensSubpath) {
                edge.flags &= ~GpuEdge::kOpensSubpath;
                break;
            }
        }
    }
    // The pen is back at the subpath's start, so this join runs from the last segment into the
    // first.
    recordJoin(m_segmentStart, m_firstTangentPoint);
}

void GpuShapeBuilder::addEdge(GpuEdge edge)
{
    // Taken before the pieces are added, so the count is the index the first piece will get.
    if (edge.flags & GpuEdge::kOpensSubpath)
        m_subpathFirstEdge = m_mesh->edges().count();
    GpuEdge pieces[GpuEdge::kMaxMonotonePieces];
    const int count = edge.monotonePieces(m_wide, pieces);
    for (int i = 0; i < count; ++i)
        fileEdge(pieces[i]);
}

// An edge with the same fill on both sides bounds neither.
void GpuShapeBuilder::fileEdge(GpuEdge& edge)
{
    GpuArray<GpuEdge>& edges = m_mesh->edges();
    // The edge is appended last, so the current count is already its index for the paths filed
    // below.
    const uint32_t index = edges.count();
    if (m_fill0Path != m_fill1Path) {
        if (m_fill0Path)
            m_fill0Path->edges().append(index);
        if (m_fill1Path)
            m_fill1Path->edges().append(index);
    }
    if (m_linePath) {
        edge.flags |= GpuEdge::kStroked;
        m_linePath->addEdge(uint16_t(index));
    }
    edges.append(edge);
}

} // namespace coreplayer
