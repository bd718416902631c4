#pragma once

// What the display objects' draw code hands to every prepare operation: the
// object's matrix into the target's pixels (times the super-sampling
// factor), its colour transform, and the blend layers it is drawn inside.

#include <cstdint>

#include "player/geom/ColorTransform.h"
#include "player/geom/Matrix.h"

namespace coreplayer {

// Blend modes of display objects as the renderer numbers them.
enum GpuBlendMode : uint8_t {
    kBlendNone = 0,
    kBlendNormal = 1,
    kBlendLayer = 2,
    kBlendMultiply = 3,
    kBlendScreen = 4,
    kBlendLighten = 5,
    kBlendDarken = 6,
    kBlendDifference = 7,
    kBlendAdd = 8,
    kBlendSubtract = 9,
    kBlendInvert = 10,
    kBlendAlpha = 11,
    kBlendErase = 12,
    kBlendOverlay = 13,
    kBlendHardLight = 14,
};

// The blend layers outermost first: entry k is layer tag k with mode k.
struct GpuBlendModes {
    static constexpr int32_t kMaxEntries = 24;

    uint8_t count = 0;
    uint16_t tags[kMaxEntries] = {};
    uint8_t modes[kMaxEntries] = {};
};

struct GpuDrawState {
    MATRIX matrix;
    // No transform applies while its flags are 0.
    ColorTransform colorTransform;
    GpuBlendModes blendModes;

    bool hasColorTransform() const { return colorTransform.flags != 0; }
};

// The mode a draw blends with: the innermost run of layers that share a tag
// decides, a run of a named layer (tag not 0) leaving out its first entry,
// which the layer itself composites; a default of layer or above wins.
int32_t effectiveBlend(const GpuBlendModes* stack, int32_t defaultMode);

// Only the alpha is scaled: red, green and blue multipliers 1, no offsets.
bool isAlphaOnlyTransform(const ColorTransform& transform);

// An ARGB colour through a transform's multipliers and offsets.
uint32_t transformArgb(uint32_t argb, const ColorTransform& transform);

} // namespace coreplayer
