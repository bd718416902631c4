#pragma once

// Builds a script drawing's triangle list into a GpuTriangleMesh. The
// builder only points at the list's arrays and fill, which stay the
// caller's, and forgets them once the mesh is built.

#include <cstdint>
#include <memory>

#include "player/gpu/TriangleMeshBuilder.h"
#include "player/gpu/renderer/GpuTriangleMesh.h"

namespace coreplayer {

class GpuMeshBuilder final : public TriangleMeshBuilder {
public:
    // Vertices a 16-bit index array can name; a longer indexed list is
    // drawn from one vertex per index instead.
    static constexpr int32_t kMaxIndexedVertices = 65534;

    void setVertices(const float* xy, int32_t vertexCount) override;
    // A count of 0 or less: no indices.
    void setIndices(const int32_t* indices, int32_t count) override;
    // 2 components: u, v; 3: u, v, t. Any other count: none.
    void setTextureCoordinates(const float* values, int32_t components) override;
    void setCulling(int32_t culling) override;
    void setFill(const GpuFill& fill) override;

    std::unique_ptr<GpuMesh> build() override { return buildMesh(); }
    // Null without vertices or fill.
    std::unique_ptr<GpuTriangleMesh> buildMesh();

private:
    void clear();
    std::unique_ptr<GpuTriangleMesh> makeMesh() const;
    // The indices up to the first that names no vertex, whole triangles only.
    int32_t usableIndexCount() const;
    GpuMeshVertex vertexAt(int32_t i) const;
    std::unique_ptr<GpuFillStyle> makeFill() const;

    const float* m_vertices = nullptr;
    int32_t m_vertexCount = 0;
    const float* m_uvt = nullptr;
    bool m_perspective = false;
    const int32_t* m_indices = nullptr;
    int32_t m_indexCount = 0;
    int32_t m_culling = 0;
    const GpuFill* m_fill = nullptr;
};

} // namespace coreplayer
