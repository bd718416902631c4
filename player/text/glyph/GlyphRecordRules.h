#pragma once

// How a recorded glyph's pen, angle, size and grid fit are settled before it
// is placed: pens snapped at right angles, near-zero angles dropped under
// grid fitting, sizes in quarter pixels, hinting only for Han and Hiragana.

#include <cstdint>

#include "player/text/glyph/GlyphPlacement.h"

namespace coreplayer {

struct GlyphRecordInputs {
    // The pen through the run's device matrix, in pixels.
    float penX = 0;
    float penY = 0;
    float angle = 0;
    int32_t gridFit = 0;
    // A font of the text engine's kind (DefineFont4).
    bool engineFont = false;
    int32_t sizeTwips = 0;
    float xScale = 1;
    float yScale = 1;
    int32_t displayMode = 0;
    int32_t currentSwfVersion = 0;
    int32_t movieSwfVersion = 0;
    bool hanOrHiragana = false;
    float outsideCutoff = 0;
    float insideCutoff = 0;
};

// Under grid fitting an angle within ±0.001 radians is exactly 0.
float settledAngle(float angle, int32_t gridFit);
// Whole degrees as the snapping counts them.
int32_t snappingDegrees(float angle);
// The pen snapped when the angle is a multiple of 90°, else unchanged.
void snapPen(float& x, float& y, float angle, int32_t gridFit, bool engineFont);
// The request for the rasterizer; the inputs' pen and angle as settled.
GlyphRenderRequest glyphRenderRequest(const GlyphRecordInputs& inputs);
// The size an engine glyph's outline is fetched at (1024: unhinted), from
// the glyph's size counted in quarter pixels.
float glyphOutlineSize(const GlyphRecordInputs& inputs, float quarterPixels);

} // namespace coreplayer
