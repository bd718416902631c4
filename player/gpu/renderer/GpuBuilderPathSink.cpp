/*
 * Forwards path commands to a shape builder and wraps each finished mesh in a holder, to which
 * fills and strokes are added afterwards by the index the path used.
 */
#include "player/gpu/renderer/GpuBuilderPathSink.h"

#include "player/gpu/renderer/GpuStyleValues.h"
#include "player/gpu/tess/GpuShapeBuilder.h"

namespace coreplayer {

void GpuShapeMeshHolder::addFill(int32_t index, std::unique_ptr<GpuFill> fill)
{
    // Index 0 means no fill, so styles count from 1. After takeMesh the holder has no mesh and
    // ignores further styles. The release gives up ownership of the style to the mesh.
    if (m_mesh && index > 0 && fill)
        m_mesh->setFill(uint32_t(index), GpuStyleValues::fillStyle(*fill).release());
}

void GpuShapeMeshHolder::addStroke(int32_t index, std::unique_ptr<GpuStroke> stroke)
{
    if (m_mesh && index > 0 && stroke)
        m_mesh->setLine(uint32_t(index), GpuStyleValues::lineStyle(*stroke).release());
}

void GpuBuilderPathSink::beginPath(bool, bool)
{
    // The batch's styles are attached after it is built.
    m_builder.begin(0, 0);
}

std::unique_ptr<GpuMeshHolder> GpuBuilderPathSink::finishPath()
{
    return std::make_unique<GpuShapeMeshHolder>(m_builder.finish());
}

void GpuBuilderPathSink::setFill(int32_t index, bool evenOdd)
{
    // Sets only the builder's first fill side; the other is never set here.
    m_builder.setFill0(uint32_t(index), evenOdd);
}

void GpuBuilderPathSink::setStroke(int32_t index)
{
    m_builder.setLine(uint32_t(index));
}

void GpuBuilderPathSink::moveTo(int32_t x, int32_t y)
{
    m_builder.moveTo(x, y);
}

void GpuBuilderPathSink::lineTo(int32_t x, int32_t y)
{
    m_builder.lineTo(x, y);
}

void GpuBuilderPathSink::curveTo(int32_t cx, int32_t cy, int32_t ax, int32_t ay)
{
    m_builder.curveTo(cx, cy, ax, ay);
}

} // namespace coreplayer
