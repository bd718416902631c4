/*
 * Owns a shape's paths and styles and turns its edges into vertices. buildVertices empties the
 * vertex arrays, lets the fill paths lay out their corners first, then flattens the edges behind
 * them, noting in each edge its first vertex and point count. While the mesh has line paths,
 * positions and normals run in parallel and must keep equal counts. A false result leaves the
 * arrays partly filled.
 */
#include "player/gpu/tess/GpuShapeMesh.h"

#include <algorithm>

#include "player/gpu/renderer/GpuFillStyle.h"
#include "player/gpu/renderer/GpuLineStyle.h"

namespace coreplayer {

GpuShapeMesh::~GpuShapeMesh()
{
    for (GpuFillPath* path : m_fillPaths)
        delete path;
    for (GpuLinePath* path : m_linePaths)
        delete path;
    for (GpuFillStyle* style : m_fills)
        delete style;
    for (GpuLineStyle* style : m_lines)
        delete style;
}

GpuFillPath& GpuShapeMesh::fillPathFor(int32_t styleIndex, bool evenOdd)
{
    // Fill paths stand in the order they were made, not by style index, so finding one takes a
    // search.
    for (GpuFillPath* path : m_fillPaths) {
        if (path->styleIndex() == styleIndex)
            return *path;
    }
    return addFillPath(styleIndex, evenOdd);
}

GpuLinePath& GpuShapeMesh::linePathFor(int32_t styleIndex)
{
    const auto index = static_cast<uint32_t>(styleIndex);
    // Style 3 on an empty array makes slots 0 to 3, the unused ones null, so code walking the line
    // paths must allow for null.
    if (index >= m_linePaths.count())
        m_linePaths.resizeZeroed(index + 1);
    if (!m_linePaths[index])
        m_linePaths[index] = new GpuLinePath(*this, styleIndex);
    m_hasLinePaths = true;
    return *m_linePaths[index];
}

void GpuShapeMesh::sizeStyles(uint32_t fillCount, uint32_t lineCount)
{
    // Indices count from 1, so 2 fills need slots 0 to 2.
    m_fills.resizeZeroed(fillCount + 1);
    m_lines.resizeZeroed(lineCount + 1);
}

void GpuShapeMesh::setFill(uint32_t index, GpuFillStyle* style)
{
    if (index >= m_fills.count())
        m_fills.resizeZeroed(index + 1);
    m_fills[index] = style;
}

void GpuShapeMesh::setLine(uint32_t index, GpuLineStyle* style)
{
    if (index >= m_lines.count())
        m_lines.resizeZeroed(index + 1);
    m_lines[index] = style;
}

void GpuShapeMesh::shrink()
{
    m_edges.shrink();
    m_fillPaths.shrink();
    m_linePaths.shrink();
    m_fills.shrink();
    m_lines.shrink();
    m_positions.shrink();
    m_normals.shrink();
    for (GpuFillPath* path : m_fillPaths)
        path->shrink();
    for (GpuLinePath* path : m_linePaths) {
        if (path)
            path->shrink();
    }
}

GpuFillPath& GpuShapeMesh::addFillPath(int32_t styleIndex, bool evenOdd)
{
    GpuFillPath* path = new GpuFillPath(*this, styleIndex, evenOdd);
    m_fillPaths.append(path);
    return *path;
}

bool GpuShapeMesh::buildVertices(float tolerance)
{
    m_positions.clear();
    m_normals.clear();
    if (!layoutCorners())
        return false;
    // The corners' normals are never read.
    if (m_hasLinePaths)
        m_normals.resizeZeroed(m_positions.count());
    return flattenEdges(tolerance);
}

bool GpuShapeMesh::layoutCorners()
{
    for (GpuFillPath* path : m_fillPaths) {
        path->layoutCorners();
        if (m_positions.count() > kMaxVerticesBeforeEdge)
            return false;
    }
    return true;
}

bool GpuShapeMesh::flattenEdges(float tolerance)
{
    for (GpuEdge& edge : m_edges) {
        // At 65534 vertices another edge may still start, at 65535 none may. An edge of two points
        // starting at 65534 would end at 65536 and fail the check after it.
        if (m_positions.count() > kMaxVerticesBeforeEdge)
            return false;
        // Flattening writes through raw pointers beyond the current count, so the worst-case room
        // must be there first; setCount then takes in what was written.
        m_positions.reserve(kEdgeVertexReserve);
        if (m_hasLinePaths)
            m_normals.reserve(kEdgeVertexReserve);
        edge.firstVertex = m_positions.count();
        if ((edge.flags & GpuEdge::kStroked) && m_hasLinePaths)
            flattenStroked(edge, tolerance);
        else
            flattenPlain(edge, tolerance);
        // Checked after the edge too: the last edges may not take an index
        // past 16 bits.
        if (m_positions.count() > kMaxVertices)
            return false;
    }
    return true;
}

void GpuShapeMesh::flattenStroked(GpuEdge& edge, float tolerance)
{
    uint32_t first = m_positions.count();
    GpuPointF* points = m_positions.data() + first;
    GpuPointF* normals = m_normals.data() + first;
    int n = edge.flattenWithNormals(points, normals, GpuEdge::kFlattenDepth, tolerance);
    // The second copy follows the first whole: with first 100 and n 5, points 100 to 104 have
    // their twins at 105 to 109.
    for (int i = 0; i < n; ++i) {
        points[n + i] = points[i];
        normals[n + i] = {-normals[i].x, -normals[i].y};
    }
    m_positions.setCount(first + 2 * n);
    m_normals.setCount(first + 2 * n);
    // Holds n and not 2n, so the twin of point i is found at firstVertex + pointCount + i.
    edge.pointCount = uint16_t(n);
}

void GpuShapeMesh::flattenPlain(GpuEdge& edge, float tolerance)
{
    uint32_t first = m_positions.count();
    int n = edge.flatten(m_positions.data() + first, GpuEdge::kFlattenDepth, tolerance);
    m_positions.setCount(first + n);
    // Plain edges get zero normals so that the normals stay in step with the positions.
    if (m_hasLinePaths) {
        std::fill_n(m_normals.data() + first, n, GpuPointF{0, 0});
        m_normals.setCount(first + n);
    }
    edge.pointCount = uint16_t(n);
}

} // namespace coreplayer
