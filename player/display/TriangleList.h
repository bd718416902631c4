#pragma once

// A script drawing's triangle lists: vertices (twips) in a PathStorage's
// coordinate floats, optional 32-bit indices in its commands and optional
// texture values in its extra floats. The walk here is shared by the
// software drawing, the GPU replay and the GPU mesh: triangles three
// indices (or three vertices) at a time, the whole list ending at the first
// index that names no vertex.

#include <cstdint>

#include "player/geom/Matrix.h"
#include "player/render/raster/TriangleSamplers.h"

namespace coreplayer {

class PathStorage;

// Where a triangles record's arrays lie in its storage, first to end.
struct TriangleRange {
    uint32_t vertexFirst = 0, vertexEnd = 0;
    uint32_t indexFirst = 0, indexEnd = 0;
    uint32_t uvtFirst = 0, uvtEnd = 0;
    // 0 draws every triangle; 1 and -1 only those turning one way.
    int32_t culling = 0;

    static TriangleRange ofRecord(const uint8_t* trianglesRecord);
};

class TriangleWalk {
public:
    TriangleWalk(const PathStorage& storage, const TriangleRange& range);

    int32_t vertexCount() const { return m_vertexCount; }
    const float* vertices() const { return m_vertices; }
    // 2 or 3 texture values per vertex; 0 when their count is neither 2
    // nor 3 times the vertex count, and they are ignored.
    int32_t uvtComponents() const { return m_uvtComponents; }
    const float* uvt() const { return m_uvt; }
    const int32_t* indices() const { return m_indices; }
    int32_t indexCount() const { return m_indexCount; }
    // (u * t, v * t, t) of a vertex; t is 1 without a third value.
    TriangleTexel texel(int32_t vertex) const;
    FloatPoint vertex(int32_t index) const { return {m_vertices[2 * index], m_vertices[2 * index + 1]}; }

    // The next triangle's vertex numbers; false at the end of the list and
    // at an index outside the vertices, which ends it.
    bool next(int32_t out[3]);

    // Whether a triangle turning this way is drawn under the culling mode.
    static bool survivesCulling(int32_t culling, const FloatPoint& p0, const FloatPoint& p1, const FloatPoint& p2);

private:
    const float* m_vertices;
    int32_t m_vertexCount;
    const int32_t* m_indices;
    int32_t m_indexCount;
    const float* m_uvt;
    int32_t m_uvtComponents;
    int32_t m_triangleCount;
    int32_t m_nextTriangle = 0;
};

} // namespace coreplayer
