#pragma once

// A colour transform turned into lookup tables once per fill, so that
// bitmap and shader runs pay a table lookup per channel.

#include <cstdint>

#include "player/geom/ColorTransform.h"
#include "player/render/bitmap/WidePixel.h"

namespace coreplayer {

struct ColorTransformTable {
    enum Mode : uint8_t {
        // Opaque pixels whose alpha the transform cannot lower.
        kOpaque = 0,
        // Premultiplied pixels that may be transparent.
        kTransparent = 1,
        kTransparentAlt = 2,
        // Movies of version 7 and later scale all four channels by the alpha
        // multiplier alone.
        kAlphaOnly = 3,
    };

    uint8_t red[256];
    uint8_t green[256];
    uint8_t blue[256];
    uint8_t alpha[256];
    uint8_t mode;
    int16_t blueMultiplier, greenMultiplier, redMultiplier, alphaMultiplier;
    int16_t blueOffset, greenOffset, redOffset, alphaOffset;
};

// False when the transform changes nothing the table would do: none, the
// identity, or in movies of version 7 and later an alpha-only transform at
// full alpha.
bool buildColorTransformTable(int32_t swfVersion, const ColorTransform* transform, bool transparent,
                              ColorTransformTable& out);
// Every channel's table, whatever the transform, for callers that chose
// the mode themselves.
void buildAllChannelTables(const ColorTransform& transform, uint8_t mode, ColorTransformTable& out);
void applyColorTransformTable(const ColorTransformTable& table, WidePixel* run, int32_t count);

} // namespace coreplayer
