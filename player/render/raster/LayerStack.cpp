#include "player/render/raster/LayerStack.h"

#include <algorithm>
#include <new>

#include "player/render/raster/BlendModes.h"
#include "player/render/raster/RColor.h"
#include "player/render/raster/RasterContext.h"
#include "player/render/raster/ScratchRun.h"
#include "player/render/raster/TempAlloc.h"
#include "player/render/raster/shader/ShaderInterpreter.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {

namespace {

constexpr int32_t kSpan = 256;
constexpr uint8_t kNormalGroupMode = 1;
// Level tables take the alpha-only form whatever the movie's version, as
// colour-transform tables do from this version on.
constexpr int32_t kLevelTableVersion = 7;

bool sameGroupAt(const LayerStack* a, const LayerStack* b, int32_t level)
{
    return a && b && a->count > level && b->count > level && a->groupIds[level] == b->groupIds[level];
}

bool hasAlphaOrEraseFrom(const LayerStack& stack, int32_t level)
{
    for (int32_t i = level; i < stack.count; ++i) {
        if (stack.modes[i] == kBlendAlpha || stack.modes[i] == kBlendErase)
            return true;
    }
    return false;
}

// Solid fills without a chain at the bottom merge into one colour.
bool mergesAsSolid(const RColor& fill)
{
    return fill.kind() == RColor::kSolid && !fill.layerStack() && fill.blend() <= RColor::kTransparent;
}

// The bottom of the stack decides what the buffer starts from; answers how
// many fills remain to composite above what it laid down.
int32_t startBuffer(RasterContext& context, int32_t x0, int32_t x1, RColor* const* fills, int32_t count,
                    WidePixel* buffer)
{
    const int32_t length = x1 - x0;
    std::fill_n(buffer, length, WidePixel{});
    RColor& bottom = *fills[count - 1];
    if (bottom.blend() != RColor::kOpaque || bottom.layerStack()) {
        if (bottom.kind() != RColor::kClear)
            context.row().readRow(context.row(), x0, x1, buffer);
        return count;
    }
    if (bottom.kind() != RColor::kSolid) {
        if (bottom.kind() == RColor::kGlyphsLcd)
            context.row().readRow(context.row(), x0, x1, buffer);
        return count;
    }
    WidePixel color = bottom.color();
    int32_t remaining = count - 1;
    while (remaining > 0 && mergesAsSolid(*fills[remaining - 1])) {
        WidePixel below = color;
        blendOverConstant(fills[remaining - 1]->color(), &below, 1);
        color = below;
        --remaining;
    }
    std::fill_n(buffer, length, color);
    return remaining;
}

} // namespace

LayerStack::~LayerStack()
{
    for (LevelTransform* transform : transforms)
        TVgc::systemFree(transform);
}

LayerStack* LayerStack::copyForFill(uint16_t groupId) const
{
    auto* copy = new LayerStack();
    for (int32_t i = 0; i < count; ++i)
        copy->pushLevel(groupIds[i], modes[i], transforms[i] ? &transforms[i]->transform : nullptr, shaders[i]);
    if (copy->count > 0) {
        copy->groupIds[copy->count - 1] = groupId;
        if (copy->count < kMaxLevels && copy->modes[copy->count - 1] != kNormalGroupMode)
            copy->pushLevel(groupId, kNormalGroupMode, nullptr);
    }
    return copy;
}

LayerStack* LayerStack::cloneInto(TempAlloc& memory) const
{
    auto* copy = new (memory.alloc(sizeof(LayerStack), false)) LayerStack();
    for (int32_t i = 0; i < count; ++i) {
        copy->groupIds[i] = groupIds[i];
        copy->modes[i] = modes[i];
        copy->shaders[i] = shaders[i];
        if (transforms[i]) {
            copy->transforms[i] = new (memory.alloc(sizeof(LevelTransform), false)) LevelTransform();
            copy->transforms[i]->transform = transforms[i]->transform;
        }
    }
    // The level is the compositor's cursor, which the fill's own painting
    // moves meanwhile; every walk sets it before it reads it.
    copy->count = count;
    return copy;
}

bool LayerStack::pushLevel(uint16_t groupId, uint8_t mode, const ColorTransform* transform,
                           ShaderInterpreter* shader)
{
    if (count >= kMaxLevels)
        return false;
    groupIds[count] = groupId;
    modes[count] = mode;
    shaders[count] = shader;
    if (transform) {
        transforms[count] = new (TVgc::systemAlloc(sizeof(LevelTransform))) LevelTransform();
        transforms[count]->transform = *transform;
    }
    ++count;
    return true;
}

// Levels keep the alpha-only form whatever the movie's version; a transform
// that changes nothing needs no table.
const ColorTransformTable* LayerStack::levelTable(int32_t index)
{
    LevelTransform* level = index >= 0 && index < count ? transforms[index] : nullptr;
    if (!level || level->transform.flags == 0)
        return nullptr;
    if (!level->built) {
        level->hasTable = buildColorTransformTable(kLevelTableVersion, &level->transform, true, level->table);
        level->built = true;
    }
    return level->hasTable ? &level->table : nullptr;
}

void LayerStack::applyTables(WidePixel* run, int32_t count_)
{
    const int32_t current = level & ~kAllInward;
    const int32_t last = (level & kAllInward) ? count - 1 : current;
    for (int32_t i = current; i <= last; ++i) {
        if (const ColorTransformTable* table = levelTable(i))
            applyColorTransformTable(*table, run, count_);
    }
}

namespace {

// The fills from fills[n - 1] upwards that share its group inside level:
// where the next fill up shares the working level's group too, nested
// composites the group there and answers the new n; otherwise alone
// composites the one fill at the working level.
template <typename Nested, typename Alone>
int32_t walkGroup(const RasterContext& context, RColor* const* fills, int32_t n, int32_t level, Nested nested,
                  Alone alone)
{
    const int32_t start = std::max(level, 0);
    const uint16_t group = fills[n - 1]->layerStack()->groupIds[start];
    while (n > 0) {
        RColor& fill = *fills[n - 1];
        LayerStack* stack = fill.layerStack();
        if (!stack || stack->count <= start || stack->groupIds[start] != group)
            break;
        int32_t i = level + 1;
        while (i < stack->count && stack->modes[i] == kNormalGroupMode)
            ++i;
        const int32_t mode = i < stack->count ? int32_t(stack->modes[i]) : int32_t(kBlendNormal);
        // A band blends through its own instance of the level's shader.
        ShaderInterpreter* shader = mode == kBlendShader && stack->shaders[i]
                                        ? stack->shaders[i]->forBand(context.shaderInstanceSlot())
                                        : nullptr;
        if (level < 0 && hasAlphaOrEraseFrom(*stack, i) && !context.topLevelAlphaErase()) {
            --n;
            continue;
        }
        if (n >= 2 && sameGroupAt(stack, fills[n - 2]->layerStack(), i)) {
            n = nested(n, i, mode, shader, *stack);
            continue;
        }
        stack->level = uint8_t(i) | LayerStack::kAllInward;
        alone(fill, mode, shader);
        --n;
    }
    return n;
}

} // namespace

int32_t compositeGroupSpan(RasterContext& context, RColor* const* fills, int32_t n, int32_t x0, int32_t x1,
                           WidePixel* out, int32_t level)
{
    const int32_t count = x1 - x0;
    const auto nested = [&](int32_t top, int32_t inner, int32_t mode, ShaderInterpreter* shader, LayerStack& stack) {
        WidePixel group[kSpan] = {};
        const int32_t left = compositeGroupSpan(context, fills, top, x0, x1, group, inner);
        stack.level = uint8_t(inner);
        if (const ColorTransformTable* table = stack.levelTable(inner))
            applyColorTransformTable(*table, group, count);
        blendSpanWithMode(group, out, count, mode, false, shader);
        return left;
    };
    // The fill's own run applies its chain and the blend.
    const auto alone = [&](RColor& fill, int32_t mode, ShaderInterpreter* shader) {
        const uint8_t blend = fill.blend();
        ShaderInterpreter* blendShader = fill.blendShader();
        fill.setBlend(uint8_t(mode));
        fill.setBlendShader(shader);
        fill.blendRun(x0, x1, out);
        fill.setBlend(blend);
        fill.setBlendShader(blendShader);
    };
    return walkGroup(context, fills, n, level, nested, alone);
}

int32_t compositeGroupPixel(RasterContext& context, RColor* const* fills, int32_t n, int32_t x, uint32_t positionKey,
                            WidePixel& out, int32_t level)
{
    const auto nested = [&](int32_t top, int32_t inner, int32_t mode, ShaderInterpreter* shader, LayerStack& stack) {
        WidePixel group;
        const int32_t left = compositeGroupPixel(context, fills, top, x, positionKey, group, inner);
        stack.level = uint8_t(inner);
        if (const ColorTransformTable* table = stack.levelTable(inner))
            applyColorTransformTable(*table, &group, 1);
        blendPixelWithMode(group, out, mode, shader);
        return left;
    };
    const auto alone = [&](RColor& fill, int32_t mode, ShaderInterpreter* shader) {
        fill.evaluateAt(x, positionKey);
        WidePixel color = fill.color();
        fill.layerStack()->applyTables(&color, 1);
        blendPixelWithMode(color, out, mode, shader);
    };
    return walkGroup(context, fills, n, level, nested, alone);
}

namespace {

bool isWordRow(const RasterRowState& row)
{
    return row.surfaceFormat == kDestinationOpaque32 || row.surfaceFormat == kDestinationAlpha32;
}

// Solid fills without layer groups need no run buffer on a 32-bit row: an
// opaque bottom with such fills above it is one word, and a lone
// translucent fill blends over the row's words in place (or over the one
// colour a pass that does not blend with the destination reads). The
// results are those of the buffered path.
bool paintWordsDirectly(RasterContext& context, int32_t x0, int32_t x1, RColor* const* fills, int32_t count)
{
    RasterRowState& row = context.row();
    if (!isWordRow(row))
        return false;
    for (int32_t i = 0; i < count; ++i) {
        if (!mergesAsSolid(*fills[i]))
            return false;
    }
    RColor& bottom = *fills[count - 1];
    if (bottom.blend() == RColor::kOpaque || row.readRow != readRow32) {
        WidePixel color;
        if (bottom.blend() == RColor::kOpaque) {
            color = bottom.color();
        } else {
            // The white or clear a pass reads below its fills.
            row.readRow(row, x0, x0 + 1, &color);
            blendOverConstant(bottom.color(), &color, 1);
        }
        for (int32_t i = count - 2; i >= 0; --i)
            blendOverConstant(fills[i]->color(), &color, 1);
        uint32_t word;
        argbFromWidePixels(&word, &color, 1);
        fillWords32(row, word, x0, x1);
        return true;
    }
    if (count != 1)
        return false;
    blendWords32(row, bottom.color(), x0, x1);
    return true;
}

} // namespace

void compositeFillStack(RasterContext& context, int32_t x0, int32_t x1, RColor* const* fills, int32_t count)
{
    if (count <= 0 || paintWordsDirectly(context, x0, x1, fills, count))
        return;
    ScratchRun<kSpan> storage;
    WidePixel* buffer = storage.data();
    for (int32_t chunk = x0; chunk < x1; chunk += kSpan) {
        const int32_t end = std::min(x1, chunk + kSpan);
        int32_t n = startBuffer(context, chunk, end, fills, count, buffer);
        while (n > 0) {
            RColor& fill = *fills[n - 1];
            if (fill.layerStack()) {
                n = compositeGroupSpan(context, fills, n, chunk, end, buffer, -1);
            } else {
                fill.blendRun(chunk, end, buffer);
                --n;
            }
        }
        context.row().writeRow(context.row(), chunk, end, buffer, 0);
    }
}

} // namespace coreplayer
