#pragma once

// The meshes of one shape character, one per style set, drawn in the order
// they were built. The display code caches the group on the character; its
// size in the renderer's budget is fixed when the meshes are added.

#include <cstdint>
#include <memory>
#include <vector>

#include "player/gpu/renderer/GpuDrawableMesh.h"
#include "player/gpu/renderer/GpuShapeMeshRenderer.h"

namespace coreplayer {

class GpuMeshGroup : public GpuDrawableMesh {
public:
    GpuMeshGroup() = default;
    GpuMeshGroup(const GpuMeshGroup&) = delete;
    GpuMeshGroup& operator=(const GpuMeshGroup&) = delete;

    // Appended after the others.
    void add(std::unique_ptr<GpuShapeMesh> mesh);
    void draw(GLRenderer& renderer, const GpuDrawState& state, const GpuScale9* scale9, float ratio) override;
    uint64_t byteSize() const override { return m_size; }

    const std::vector<std::unique_ptr<GpuShapeMeshRenderer>>& meshes() const { return m_meshes; }

private:
    std::vector<std::unique_ptr<GpuShapeMeshRenderer>> m_meshes;
    uint64_t m_size = 0;
};

} // namespace coreplayer
