#include "player/gpu/renderer/GpuTriangleMesh.h"

#include "player/gpu/renderer/GLRenderer.h"
#include "player/gpu/renderer/GpuDrawState.h"

namespace coreplayer {

GpuTriangleMesh::GpuTriangleMesh(std::unique_ptr<GpuFillStyle> fill, int32_t culling,
                                 GpuArray<GpuMeshVertex> vertices, GpuArray<uint16_t> indices, bool indexed)
    : m_fill(std::move(fill)), m_culling(culling), m_vertices(std::move(vertices)), m_indices(std::move(indices)),
      m_indexed(indexed)
{
}

bool GpuTriangleMesh::draw(GLRenderer& renderer, const GpuDrawState& state, const GpuScale9* scale9) const
{
    // Without indices the draw takes the vertices as a plain list: an
    // indexed mesh none of whose triangles survived must draw nothing.
    if (isEmpty() || (m_indexed && m_indices.count() == 0))
        return true;
    if (!renderer.prepareFill(state, scale9, 0, m_fill.get(), nullptr, kBlendNormal, nullptr))
        return false;
    return renderer.drawUVTTriangles(reinterpret_cast<const float*>(m_vertices.data()), m_vertices.count(),
                                     m_indexed ? m_indices.data() : nullptr, m_indices.count(), m_culling);
}

uint64_t GpuTriangleMesh::byteSize() const
{
    return uint64_t(m_vertices.count()) * sizeof(GpuMeshVertex) + uint64_t(m_indices.count()) * sizeof(uint16_t);
}

} // namespace coreplayer
