#pragma once

// A script drawing's triangle list as the renderer's triangle draw takes
// it: packed vertices of position and texture values, 16-bit indices, the
// fill object it is painted with and the culling mode. Made by
// GpuMeshBuilder.

#include <cstdint>
#include <memory>

#include "player/gpu/GpuDrawing.h"
#include "player/gpu/renderer/GpuFillStyle.h"
#include "player/gpu/tess/GpuArray.h"

namespace coreplayer {

class GLRenderer;
struct GpuDrawState;
struct GpuScale9;

// Twips, then the texture's u, v across the bitmap from 0 to 1 and the
// perspective value t (1 without perspective).
struct GpuMeshVertex {
    float x, y, u, v, t;
};
static_assert(sizeof(GpuMeshVertex) == 20);

class GpuTriangleMesh : public GpuMesh {
public:
    // indexed: the triangles are those of the indices, even when none is
    // left of them; otherwise the vertices three at a time.
    GpuTriangleMesh(std::unique_ptr<GpuFillStyle> fill, int32_t culling, GpuArray<GpuMeshVertex> vertices,
                    GpuArray<uint16_t> indices, bool indexed);

    // The fill prepared with the draw's state, then the triangles; false
    // when the renderer refuses the fill or the draw.
    bool draw(GLRenderer& renderer, const GpuDrawState& state, const GpuScale9* scale9) const;

    uint64_t byteSize() const override;
    bool hasFill() const { return m_fill != nullptr; }
    bool isEmpty() const { return m_vertices.count() == 0; }

    GpuFillStyle* fill() const { return m_fill.get(); }
    int32_t culling() const { return m_culling; }
    const GpuArray<GpuMeshVertex>& vertices() const { return m_vertices; }
    const GpuArray<uint16_t>& indices() const { return m_indices; }
    bool indexed() const { return m_indexed; }

private:
    std::unique_ptr<GpuFillStyle> m_fill;
    int32_t m_culling;
    GpuArray<GpuMeshVertex> m_vertices;
    GpuArray<uint16_t> m_indices;
    bool m_indexed;
};

} // namespace coreplayer
