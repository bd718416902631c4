#pragma once

// What a text-engine line tells its display object and its dump: its
// bounds, its glyph counts by kind of font, its rendering switches and the
// engine's recording of the line. The line keeps it and fills it when it
// builds its engine line.

#include <cstdint>

#include "player/geom/SRect.h"

namespace fontengine {
struct LineRecording;
}

namespace coreplayer {

struct TextLineDrawingState {
    // Twips; empty without glyphs.
    SRECT inkBounds;
    SRECT logicalBounds;
    int32_t deviceGlyphCount = 0;
    int32_t outlineGlyphCount = 0;
    // Outline glyphs as advanced glyph runs.
    bool advancedRendering = false;
    // Device-font glyphs drawn as outlines too.
    bool devicesAsOutlines = false;
    // The line's, not owned here; null before it is built.
    const fontengine::LineRecording* engineLine = nullptr;
    // Quarter turns: 0 "rotate0", 1 "rotate270", 2 "rotate180", 3 "rotate90".
    int32_t lineRotation = 0;
};

} // namespace coreplayer
