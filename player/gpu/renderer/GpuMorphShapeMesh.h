#pragma once

// One morph shape as the renderer draws it: its paired commands, recorded
// once, and its own morph style objects by index. A draw at a new ratio
// replays the commands through the renderer's shape builder into a fresh
// immediate mesh, moves the style objects to the ratio and lends them to
// that mesh; a draw at the ratio of the last one reuses its mesh.

#include <cstdint>
#include <memory>

#include "player/gpu/renderer/GpuFillStyle.h"
#include "player/gpu/renderer/GpuLineStyle.h"
#include "player/gpu/renderer/GpuShapeMeshRenderer.h"
#include "player/gpu/tess/GpuArray.h"
#include "player/gpu/tess/GpuMorphCommands.h"

namespace coreplayer {

class GLRenderer;
class GpuShapeBuilder;
struct GpuDrawState;
struct GpuScale9;

class GpuMorphShapeMesh {
public:
    // A mask's mesh replays every ratio as a mask's shape: one fill under
    // the non-zero rule, no lines.
    GpuMorphShapeMesh(GpuShapeBuilder& builder, std::unique_ptr<GpuMorphCommands> commands, bool mask = false)
        : m_builder(builder), m_commands(std::move(commands)), m_mask(mask)
    {
    }
    // The built mesh goes without the style objects, which go after it.
    ~GpuMorphShapeMesh();
    GpuMorphShapeMesh(const GpuMorphShapeMesh&) = delete;
    GpuMorphShapeMesh& operator=(const GpuMorphShapeMesh&) = delete;

    // ratio: 0 the start shape, 1 the end.
    void draw(GLRenderer& renderer, const GpuDrawState& state, const GpuScale9* scale9, float ratio);

    // Style objects by 1-based index, owned; setting one further out pads
    // with none, replacing one deletes the old object.
    uint32_t fillCount() const { return m_fills.count(); }
    uint32_t lineCount() const { return m_lines.count(); }
    void setFill(uint32_t index, GpuFillStyle* fill);
    void setLine(uint32_t index, GpuLineStyle* line);

    // Bytes by capacities: the commands, the built mesh, the style slots.
    uint64_t memorySize() const;
    // Null before the first draw or when the replay built nothing.
    const GpuShapeMeshRenderer* built() const { return m_built.get(); }
    // How often the commands were replayed.
    int32_t builds() const { return m_builds; }

private:
    // False when nothing could be built.
    bool prepare(float ratio);
    void releaseBuilt();
    void lendStyles(float ratio);

    GpuShapeBuilder& m_builder;
    std::unique_ptr<GpuMorphCommands> m_commands;
    const bool m_mask;
    std::unique_ptr<GpuShapeMeshRenderer> m_built;
    GpuArray<GpuFillStyle*> m_fills;
    GpuArray<GpuLineStyle*> m_lines;
    float m_lastRatio = 0;
    int32_t m_builds = 0;
};

} // namespace coreplayer
