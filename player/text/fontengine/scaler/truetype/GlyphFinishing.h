#pragma once

#include <cstdint>

#include "player/text/fontengine/scaler/OutlineSink.h"
#include "player/text/fontengine/scaler/truetype/GlyphLoader.h"
#include "player/text/fontengine/scaler/truetype/ScalerKey.h"

namespace fontengine {

// What the glyph run asks of the finishing of a hinted glyph.
struct FinishRequest {
    OutlineSink* sink = nullptr;
    int32_t textMatrix[4] = {};   // m0..m3 of the matrix the glyph was hinted under
    int32_t outputMatrix[6] = {}; // x' = a·x + c·y + e, y' = b·x + d·y + f
    int32_t originX = 0, originY = 0;
    int32_t sizeInPixels = 0;
    int32_t gridFitRequested = 0;
    int32_t enlargedFactor = 1;
    uint32_t options = 0; // bits 0-7 density threshold, 0x100 density check, 0x200 require hinting
    // Emboldening, 16.16 pixels: x as stored (negated), y for hinted glyphs
    // and y otherwise; the momentum receives the outline's winding.
    int32_t emboldenX = 0, emboldenYBolden = 0, emboldenY = 0;
    int64_t* momentum = nullptr;
};

enum FinishOption : uint32_t { kDensityCheck = 0x100, kRequireHinting = 0x200 };

constexpr int32_t kDensityRetry = -19;
constexpr int32_t kHintingRequired = -20;

// The glyph zone after loading: the oversampled axis refitted, the density
// measured, the rotation the hinting left out and the output matrix and
// origin applied, and the outline emitted as moves, lines and quadratic
// curves. Returns 0, -19 or -20; fills the output's advances.
int32_t finishGlyph(ScalerKey* key, const ScalerInput* input, const FinishRequest& request,
                    const GlyphLoadResult& load, bool gridFit, ScalerOutput* output);

} // namespace fontengine
