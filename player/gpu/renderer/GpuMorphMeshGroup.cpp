/*
 * Adds up its meshes' sizes and draws them in insertion order at the given ratio.
 */
#include "player/gpu/renderer/GpuMorphMeshGroup.h"

namespace coreplayer {

void GpuMorphMeshGroup::add(std::unique_ptr<GpuMorphShapeMesh> mesh)
{
    // The size is read before the move, which leaves mesh null.
    m_size += mesh->memorySize();
    m_meshes.push_back(std::move(mesh));
}

void GpuMorphMeshGroup::draw(GLRenderer& renderer, const GpuDrawState& state, const GpuScale9* scale9, float ratio)
{
    for (const std::unique_ptr<GpuMorphShapeMesh>& mesh : m_meshes)
        mesh->draw(renderer, state, scale9, ratio);
}

} // namespace coreplayer
