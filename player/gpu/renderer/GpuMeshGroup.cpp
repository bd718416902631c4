/*
 * Wraps each added mesh in its own renderer and draws them in order; the ratio is ignored, and one
 * mesh failing does not stop the rest.
 */
#include "player/gpu/renderer/GpuMeshGroup.h"

namespace coreplayer {

void GpuMeshGroup::add(std::unique_ptr<GpuShapeMesh> mesh)
{
    auto drawn = std::make_unique<GpuShapeMeshRenderer>(std::move(mesh));
    m_size += drawn->memorySize();
    m_meshes.push_back(std::move(drawn));
}

void GpuMeshGroup::draw(GLRenderer& renderer, const GpuDrawState& state, const GpuScale9* scale9, float)
{
    for (const std::unique_ptr<GpuShapeMeshRenderer>& mesh : m_meshes)
        mesh->drawDefault(&renderer, state, scale9);
}

} // namespace coreplayer
