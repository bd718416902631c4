#pragma once

// The colour transform of a display object applied to colours.

#include <cstdint>

#include "player/geom/ColorTransform.h"

namespace coreplayer {

struct ChannelColor;

class ColorTransformOps {
public:
    // Bit 0: some multiplier differs from 256; bit 1: some offset is not 0.
    static void computeFlags(ColorTransform& transform);
    // In place; channels that leave 0..255 are clamped.
    static void apply(const ColorTransform& transform, ChannelColor* colors, int32_t count);
    // inner applied first, then outer, per channel in 16 bits; an identity
    // operand (flags 0) gives the other. out may be either operand.
    static void concatTo(ColorTransform& out, const ColorTransform& outer, const ColorTransform& inner);
};

} // namespace coreplayer
