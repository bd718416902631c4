#pragma once

// The edges of a mesh stroked with one line style, and the joins between
// them, expanded into triangles over the mesh's vertices. The stroke shader
// moves each vertex along its normal by half the on-screen width, so the
// triangles are built once per vertex build while widths stay exact at any
// scale. What depends on the on-screen width (square caps, miters) is built
// for each draw instead, in model space with zero normals.

#include <cstdint>

#include "player/gpu/tess/GpuArray.h"
#include "player/gpu/tess/GpuEdge.h"

namespace coreplayer {

class GpuShapeMesh;

// What the expansion reads of a line style, so that the geometry needs
// nothing of the renderer; values as the renderer's line styles hold them.
struct GpuStrokeStyle {
    enum Cap : int32_t { kRoundCap = 0, kNoCap = 1, kSquareCap = 2 };
    enum Join : int32_t { kRoundJoin = 0, kBevelJoin = 1, kMiterJoin = 2 };

    float width = 0; // twips
    float miterLimit = 4.0f;
    int32_t startCap = kRoundCap;
    int32_t endCap = kRoundCap;
    int32_t join = kRoundJoin;
};

// x' = a x + c y + tx, y' = b x + d y + ty.
struct GpuAffine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
};

struct GpuIntRect {
    int32_t xMin, yMin, xMax, yMax;
};

class GpuLinePath {
public:
    // Fan levels of a round piece stop here: a tolerance near zero would
    // otherwise double the pieces without end.
    static constexpr int kMaxRoundLevels = GpuEdge::kFlattenDepth;
    static constexpr int kJoinValues = 6;
    static constexpr uint32_t kFirstJoinRoom = 12 * kJoinValues;

    GpuLinePath(GpuShapeMesh& mesh, int32_t styleIndex) : m_mesh(mesh), m_styleIndex(styleIndex) {}
    GpuLinePath(const GpuLinePath&) = delete;
    GpuLinePath& operator=(const GpuLinePath&) = delete;

    int32_t styleIndex() const { return m_styleIndex; }
    const GpuArray<uint16_t>& edges() const { return m_edges; }
    const GpuArray<uint16_t>& hairlineIndices() const { return m_hairlineIndices; }
    const GpuArray<uint16_t>& triangleIndices() const { return m_triangleIndices; }
    // Six values a join: the point before, the join point, the point after.
    const GpuArray<int32_t>& joins() const { return m_joins; }

    void addEdge(uint16_t edgeIndex) { m_edges.append(edgeIndex); }
    void addJoin(int32_t ax, int32_t ay, int32_t bx, int32_t by, int32_t cx, int32_t cy);
    // The arrays trimmed to their counts.
    void shrink();

    // Fills the list of the mode asked for over the mesh's built vertices.
    // A stroke whose caps and joins would take a vertex index past 16 bits
    // is refused: its vertices and indices are taken back and it answers
    // false.
    bool expand(const GpuStrokeStyle& style, bool rebuild, bool hairline, float tolerance);
    void addRoundCap(GpuPointF point, GpuPointF normal, float halfWidth, float tolerance);
    void addJoins(int32_t join, float halfWidth, float tolerance);
    // Square caps and miters for one draw, appended to the output arrays
    // with indices into them; false, with the outputs as they were, when
    // they would take an index past 16 bits.
    bool addDrawTimeGeometry(const GpuStrokeStyle& style, const GpuAffine& matrix, const GpuAffine& inverse,
                             float widthScale, GpuArray<GpuPointF>& positions, GpuArray<GpuPointF>& normals,
                             GpuArray<uint16_t>& indices) const;
    // Over the anchors of its edges; false without edges.
    bool bounds(GpuIntRect& rect) const;

private:
    struct CapPoint {
        GpuPointF point;
        GpuPointF normal;
    };

    void expandHairlines();
    void expandTriangles(const GpuStrokeStyle& style, float tolerance);
    void addRoundCaps(const GpuEdge& edge, const GpuStrokeStyle& style, float halfWidth, float tolerance);
    void expandJoin(int32_t join, const int32_t* record, float halfWidth, float tolerance);
    void addRoundJoin(uint32_t bevel, GpuPointF r, GpuPointF s, GpuPointF at, float halfWidth, float tolerance);
    uint32_t addVertex(GpuPointF position, GpuPointF normal);
    void addTriangle(uint32_t a, uint32_t b, uint32_t c);
    void subdivide(uint32_t a, GpuPointF na, uint32_t b, GpuPointF nb, GpuPointF at, int levels);

    static CapPoint startCap(const GpuEdge& edge);
    static CapPoint endCap(const GpuEdge& edge);

    GpuShapeMesh& m_mesh;
    int32_t m_styleIndex;
    GpuArray<uint16_t> m_edges;
    GpuArray<uint16_t> m_hairlineIndices;
    GpuArray<uint16_t> m_triangleIndices;
    GpuArray<int32_t> m_joins;
};

} // namespace coreplayer
