#pragma once

// The meshes of one morph shape character, drawn at the object's ratio.
// The display code caches the group on the character; its size in the
// renderer's budget is fixed when the meshes are added.

#include <cstdint>
#include <memory>
#include <vector>

#include "player/gpu/renderer/GpuDrawableMesh.h"
#include "player/gpu/renderer/GpuMorphShapeMesh.h"

namespace coreplayer {

class GpuMorphMeshGroup : public GpuDrawableMesh {
public:
    GpuMorphMeshGroup() = default;
    GpuMorphMeshGroup(const GpuMorphMeshGroup&) = delete;
    GpuMorphMeshGroup& operator=(const GpuMorphMeshGroup&) = delete;

    // Appended after the others.
    void add(std::unique_ptr<GpuMorphShapeMesh> mesh);
    void draw(GLRenderer& renderer, const GpuDrawState& state, const GpuScale9* scale9, float ratio) override;
    uint64_t byteSize() const override { return m_size; }

    const std::vector<std::unique_ptr<GpuMorphShapeMesh>>& meshes() const { return m_meshes; }

private:
    std::vector<std::unique_ptr<GpuMorphShapeMesh>> m_meshes;
    uint64_t m_size = 0;
};

} // namespace coreplayer
