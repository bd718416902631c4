/*
 * Turns recorded morph commands into a drawable mesh for one ratio at a time and paints it with
 * style objects it owns. prepare drops the old mesh, replays the commands through the builder it
 * was given and, if a mesh comes out, moves the styles to the ratio and lends them to it. The mesh
 * would delete what it holds, so both a new ratio and the destructor go through releaseBuilt
 * before anything else is freed.
 */
#include "player/gpu/renderer/GpuMorphShapeMesh.h"

#include "player/gpu/renderer/GpuMaskBuildScope.h"
#include "player/gpu/tess/GpuShapeBuilder.h"

namespace coreplayer {

namespace {

template <typename Style>
void replaceStyle(GpuArray<Style*>& styles, uint32_t index, Style* style)
{
    // The padding slots are null, and deleting a null slot does nothing.
    if (index >= styles.count())
        styles.resizeZeroed(index + 1);
    delete styles[index];
    styles[index] = style;
}

} // namespace

GpuMorphShapeMesh::~GpuMorphShapeMesh()
{
    releaseBuilt();
    for (GpuFillStyle* fill : m_fills)
        delete fill;
    for (GpuLineStyle* line : m_lines)
        delete line;
}

void GpuMorphShapeMesh::setFill(uint32_t index, GpuFillStyle* fill)
{
    replaceStyle(m_fills, index, fill);
}

void GpuMorphShapeMesh::setLine(uint32_t index, GpuLineStyle* line)
{
    replaceStyle(m_lines, index, line);
}

void GpuMorphShapeMesh::draw(GLRenderer& renderer, const GpuDrawState& state, const GpuScale9* scale9, float ratio)
{
    if (prepare(ratio))
        m_built->drawDefault(&renderer, state, scale9);
}

bool GpuMorphShapeMesh::prepare(float ratio)
{
    // A replay that built nothing leaves m_built null, so the next draw tries again even at the
    // same ratio.
    if (m_built && ratio == m_lastRatio)
        return true;
    releaseBuilt();
    m_lastRatio = ratio;
    ++m_builds;
    // Each ratio gets a mesh of its own: buffers would not outlive it.
    std::unique_ptr<GpuShapeMesh> mesh;
    {
        // The scope ends after finish and puts the builder's mask settings back for its next use.
        GpuMaskBuildScope mask(m_builder, m_mask);
        m_builder.setImmediate(true);
        m_builder.begin(m_commands->fillCount(), m_commands->lineCount());
        m_commands->replay(m_builder, ratio);
        mesh = m_builder.finish();
        m_builder.setImmediate(false);
    }
    if (!mesh)
        return false;
    m_built = std::make_unique<GpuShapeMeshRenderer>(std::move(mesh));
    lendStyles(ratio);
    return true;
}

void GpuMorphShapeMesh::lendStyles(float ratio)
{
    GpuShapeMesh& mesh = m_built->mesh();
    // Slot 0 is left alone: style indices start at 1.
    for (uint32_t i = 1; i < m_fills.count(); ++i) {
        if (m_fills[i])
            m_fills[i]->update(ratio);
        mesh.setFill(i, m_fills[i]);
    }
    for (uint32_t i = 1; i < m_lines.count(); ++i) {
        if (m_lines[i])
            m_lines[i]->update(ratio);
        mesh.setLine(i, m_lines[i]);
    }
}

void GpuMorphShapeMesh::releaseBuilt()
{
    if (!m_built)
        return;
    // The mesh deletes what it holds: take the lent objects back first.
    GpuShapeMesh& mesh = m_built->mesh();
    for (uint32_t i = 0; i < mesh.fillCount(); ++i)
        mesh.setFill(i, nullptr);
    for (uint32_t i = 0; i < mesh.lineCount(); ++i)
        mesh.setLine(i, nullptr);
    m_built.reset();
}

uint64_t GpuMorphShapeMesh::memorySize() const
{
    // 8 bytes for each pointer slot, used or not.
    return uint64_t(m_commands->memorySize()) + (m_built ? m_built->memorySize() : 0)
           + 8 * (uint64_t(m_fills.capacity()) + m_lines.capacity());
}

} // namespace coreplayer
