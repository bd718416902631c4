#pragma once

#include <cstdint>

#include "player/text/fontengine/scaler/truetype/GlyphFinishing.h"

namespace fontengine {

struct GlyphScaler;

// Opens the scaler for a (new) font instance at the glyph scaler's render
// mode. Returns 0; -1 open failed; -4 memory; -10 the matrix is out of
// range; -13 an unsupported grid.
int32_t hintingOpen(GlyphScaler* scaler);

// Hints and emits one glyph into the request's sink; retries without grid
// fitting when hinting fails. Returns 0, -4, -8, -12, -19 or -20; the
// advance (16.16 device, y up) unless -4, -8 or -12.
int32_t hintingGlyph(GlyphScaler* scaler, uint16_t glyph, const FinishRequest& request, int32_t* advanceX,
                     int32_t* advanceY);

// Installs the 16.16 2×2 matrix the next transformation uses; false when an
// entry is out of range.
bool setHintingMatrix(GlyphScaler* scaler, int32_t m00, int32_t m01, int32_t m10, int32_t m11);

} // namespace fontengine
