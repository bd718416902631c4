#pragma once

// A run of glyphs a text-engine line hands its device: one engine font,
// size, colour and quarter turn, and the glyphs at their positions.

#include <cstdint>

#include "player/geom/ColorTransform.h"

namespace fontengine {
struct FontObject;
}

namespace coreplayer {

struct DeviceGlyphRun {
    fontengine::FontObject* font = nullptr;
    // 1/2048 pixel.
    int32_t size = 0;
    uint32_t argb = 0;
    // Quarter turns, added to the line's.
    int32_t rotation = 0;
};

// Positions in 1/2048 pixel of the line, y upwards.
struct DeviceGlyphItem {
    int32_t x = 0;
    int32_t y = 0;
    int32_t glyph = 0;
};

// The line object's matrix (twips to device units at the anti-aliasing
// factor; the translation in those units) and its colour transform.
struct GlyphRunTransform {
    float a = 1;
    float b = 0;
    float c = 0;
    float d = 1;
    int32_t tx = 0;
    int32_t ty = 0;
    ColorTransform colorTransform;
};

} // namespace coreplayer
