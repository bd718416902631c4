#pragma once

// The chain of layer groups a fill belongs to: per level the group number,
// the blend mode and an optional colour transform. Where fills overlap, the
// fills of one group are composited together, the group's transform applied
// and the result blended onto what lies beneath, without a layer surface.

#include <cstdint>

#include "player/geom/ColorTransform.h"
#include "player/render/bitmap/WidePixel.h"
#include "player/render/raster/ColorTransformTable.h"

namespace coreplayer {

class RasterContext;
class RColor;
class ShaderInterpreter;
class TempAlloc;

struct LayerStack {
    static constexpr int32_t kMaxLevels = 24;
    // Bit 7 of level: the transforms of this level and every level inside
    // it apply.
    static constexpr uint8_t kAllInward = 0x80;

    struct LevelTransform {
        ColorTransform transform;
        ColorTransformTable table;
        bool built = false;
        bool hasTable = false;
    };

    LayerStack() = default;
    ~LayerStack();
    LayerStack(const LayerStack&) = delete;
    LayerStack& operator=(const LayerStack&) = delete;

    // A fill's own copy when its shape is queued: the innermost level takes
    // the group number, and a group that blends gets a normal level inside
    // it, so that the fill composites within the group.
    LayerStack* copyForFill(uint16_t groupId) const;
    // The same levels for a band's copy of a fill (tables are built lazily
    // while painting, so a band thread needs a stack of its own), in the
    // band's temporary memory: the copy is never destroyed, the memory is
    // rewound after the pass.
    LayerStack* cloneInto(TempAlloc& memory) const;
    // Appends the innermost level, with the shader that blends it in mode
    // 15 (not owned: the shader's run context keeps it); false past 24
    // levels.
    bool pushLevel(uint16_t groupId, uint8_t mode, const ColorTransform* transform,
                   ShaderInterpreter* shader = nullptr);
    // The level's table, built on first use; null when the level has none.
    const ColorTransformTable* levelTable(int32_t index);
    // The tables that apply at the current level, applied to the run.
    void applyTables(WidePixel* run, int32_t count);

    uint8_t count = 0;
    uint8_t level = 0;
    uint16_t groupIds[kMaxLevels] = {};
    uint8_t modes[kMaxLevels] = {};
    LevelTransform* transforms[kMaxLevels] = {};
    ShaderInterpreter* shaders[kMaxLevels] = {};
};

// Paints pixels x0 .. x1 - 1 of the context's row from fills[0] (top) down
// to fills[count - 1] (bottom).
void compositeFillStack(RasterContext& context, int32_t x0, int32_t x1, RColor* const* fills, int32_t count);
// Composites fills[n - 1] and the fills above it that share its group inside
// level into out; answers how many fills remain below the group's top.
int32_t compositeGroupSpan(RasterContext& context, RColor* const* fills, int32_t n, int32_t x0, int32_t x1,
                           WidePixel* out, int32_t level);
// The same for the one pixel x of an anti-aliased row: each fill's colour
// there (evaluated once per position key) passes every table from its
// working level inwards and is blended pixel by pixel.
int32_t compositeGroupPixel(RasterContext& context, RColor* const* fills, int32_t n, int32_t x, uint32_t positionKey,
                            WidePixel& out, int32_t level);

} // namespace coreplayer
