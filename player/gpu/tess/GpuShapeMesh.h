#pragma once

// The geometry of one tessellated shape: its edges, the fill and line
// paths that file them, and the vertex arrays they are flattened into at a
// tolerance that follows the drawing scale. Vertex indices are 16-bit, so a
// build that would need more vertices fails and leaves the mesh unusable
// for drawing. The mesh also owns the fill and line style objects its paths
// name by style index; it only deletes them, so the geometry needs nothing
// else of the renderer.

#include <cstdint>

#include "player/gpu/tess/GpuArray.h"
#include "player/gpu/tess/GpuEdge.h"
#include "player/gpu/tess/GpuFillPath.h"
#include "player/gpu/tess/GpuLinePath.h"

namespace coreplayer {

class GpuFillStyle;
class GpuLineStyle;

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

    bool isEmpty() const { return m_edges.empty(); }

    // In drawing order; the mesh owns them.
    const GpuArray<GpuFillPath*>& fillPaths() const { return m_fillPaths; }
    GpuFillPath& addFillPath(int32_t styleIndex, bool evenOdd);
    // The first fill path of the style index, else a new one with the rule
    // given: a fill path keeps the rule it was made with.
    GpuFillPath& fillPathFor(int32_t styleIndex, bool evenOdd);

    // By style index, null where a style strokes nothing; the mesh owns them.
    const GpuArray<GpuLinePath*>& linePaths() const { return m_linePaths; }
    // Made on first use.
    GpuLinePath& linePathFor(int32_t styleIndex);
    bool hasLinePaths() const { return m_hasLinePaths; }
    void setHasLinePaths(bool has) { m_hasLinePaths = has; }

    // Style objects by style index from 1; entry 0 is never used.
    uint32_t fillCount() const { return m_fills.count(); }
    uint32_t lineCount() const { return m_lines.count(); }
    // Null for an index the mesh has no style at.
    GpuFillStyle* fill(uint32_t index) const { return index < m_fills.count() ? m_fills[index] : nullptr; }
    GpuLineStyle* line(uint32_t index) const { return index < m_lines.count() ? m_lines[index] : nullptr; }
    // count + 1 empty entries each.
    void sizeStyles(uint32_t fillCount, uint32_t lineCount);
    // Sets the entry, empty entries added up to it; the object it held is
    // not deleted, so that a morph can lend its own objects to each mesh it
    // builds and take them back with null before the mesh goes.
    void setFill(uint32_t index, GpuFillStyle* style);
    void setLine(uint32_t index, GpuLineStyle* style);

    // Meshes built now draw from client memory.
    bool immediate() const { return m_immediate; }
    void setImmediate(bool immediate) { m_immediate = immediate; }

    // Every array of the mesh and its paths trimmed to its count.
    void shrink();

    // tolerance: the square of half a pixel in shape units.
    bool buildVertices(float tolerance);

private:
    bool layoutCorners();
    bool flattenEdges(float tolerance);
    void flattenStroked(GpuEdge& edge, float tolerance);
    void flattenPlain(GpuEdge& edge, float tolerance);

    GpuArray<GpuEdge> m_edges;
    GpuArray<GpuFillPath*> m_fillPaths;
    GpuArray<GpuLinePath*> m_linePaths;
    GpuArray<GpuFillStyle*> m_fills;
    GpuArray<GpuLineStyle*> m_lines;
    GpuArray<GpuPointF> m_positions;
    GpuArray<GpuPointF> m_normals;
    bool m_hasLinePaths = false;
    bool m_immediate = false;
};

} // namespace coreplayer
