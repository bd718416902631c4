#pragma once

// The GPU renderer's builder of triangle-list meshes: it is given a list's
// arrays, culling mode and fill, and builds the mesh, after which it holds
// nothing of them. The renderer's is renderer/GpuMeshBuilder.

#include <cstdint>
#include <memory>

namespace coreplayer {

class GpuMesh;
struct GpuFill;

class TriangleMeshBuilder {
public:
    virtual ~TriangleMeshBuilder() = default;
    // x, y pairs in twips.
    virtual void setVertices(const float* xy, int32_t vertexCount) = 0;
    virtual void setIndices(const int32_t* indices, int32_t count) = 0;
    // components: 2 (u, v) or 3 (u, v, t) per vertex.
    virtual void setTextureCoordinates(const float* values, int32_t components) = 0;
    virtual void setCulling(int32_t culling) = 0;
    virtual void setFill(const GpuFill& fill) = 0;
    // Null when the renderer makes no mesh of it.
    virtual std::unique_ptr<GpuMesh> build() = 0;
};

} // namespace coreplayer
