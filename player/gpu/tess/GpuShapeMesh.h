#pragma once

// The geometry of one tessellated shape: its edges and the vertex arrays
// they are flattened into at a tolerance that follows the drawing scale.
// Vertex indices are 16-bit, so a build that would need more vertices
// fails and leaves the mesh unusable for drawing.

#include <cstdint>

#include "player/gpu/tess/GpuArray.h"
#include "player/gpu/tess/GpuEdge.h"
#include "player/gpu/tess/GpuFillPath.h"

namespace coreplayer {

class GpuShapeMesh {
public:
    // More vertices than this before an edge fail the build.
    static constexpr uint32_t kMaxVerticesBeforeEdge = 65534;
    // Vertex indices stay 16-bit.
    static constexpr uint32_t kMaxVertices = 65535;
    // Room an edge reserves: its worst case, stroked on both sides.
    static constexpr uint32_t kEdgeVertexReserve = 2 * GpuEdge::kMaxFlattenedPoints;

    GpuShapeMesh() = default;
    ~GpuShapeMesh();
    GpuShapeMesh(const GpuShapeMesh&) = delete;
    GpuShapeMesh& operator=(const GpuShapeMesh&) = delete;

    GpuArray<GpuEdge>& edges() { return m_edges; }
    const GpuArray<GpuEdge>& edges() const { return m_edges; }
    // Twips; a stroked edge's points twice, the second time with their
    // normals negated.
    const GpuArray<GpuPointF>& positions() const { return m_positions; }
    GpuArray<GpuPointF>& positions() { return m_positions; }
    // Only while the mesh has line paths; (0, 0) where a vertex must not move.
    const GpuArray<GpuPointF>& normals() const { return m_normals; }
    GpuArray<GpuPointF>& normals() { return m_normals; }
    uint32_t vertexCount() const { return m_positions.count(); }

    // In drawing order; the mesh owns them.
    const GpuArray<GpuFillPath*>& fillPaths() const { return m_fillPaths; }
    GpuFillPath& addFillPath(int32_t styleIndex, bool evenOdd);

    bool hasLinePaths() const { return m_hasLinePaths; }
    void setHasLinePaths(bool has) { m_hasLinePaths = has; }

    // tolerance: the square of half a pixel in shape units.
    bool buildVertices(float tolerance);

private:
    bool layoutCorners();
    bool flattenEdges(float tolerance);
    void flattenStroked(GpuEdge& edge, float tolerance);
    void flattenPlain(GpuEdge& edge, float tolerance);

    GpuArray<GpuEdge> m_edges;
    GpuArray<GpuFillPath*> m_fillPaths;
    GpuArray<GpuPointF> m_positions;
    GpuArray<GpuPointF> m_normals;
    bool m_hasLinePaths = false;
};

} // namespace coreplayer
