#pragma once

#include <cstdint>

#include "player/text/fontengine/scaler/truetype/ScalerKey.h"

namespace fontengine {

struct GlyphLoadResult {
    uint16_t outlinesExist = 0;
    int32_t dropoutMode = 2;
    int32_t hinted = 0; // some element had instructions
    int32_t advanceWidth = 0;
};

// Reads the key's glyph from 'loca' and 'glyf' as a tree of elements,
// scales each, runs its glyph program when grid fitting, and merges the
// components into the glyph zone. Returns 0 or the scaler's or the
// interpreter's error code.
int32_t loadAndHintGlyph(ScalerKey* key, const ScalerInput* input, bool gridFit, GlyphLoadResult* result);

// Zeroes a work area that was all zero before its glyphs were loaded: the
// zone headers and the free list whole, the glyph arrays and the element
// pool only as far as loading noted writing them, and the stack if a
// program ran. Answers the work area as a full clearing would leave it, for
// much less at small glyphs.
void clearWrittenWorkArea(ScalerKey* key, uint8_t* work);

// The work area was zeroed whole: nothing written since.
void forgetWorkAreaWrites(ScalerKey* key);

// True when the scan-control word asks for the scan type at this size and
// transform.
bool scanControlTest(uint32_t scanControl, uint32_t transformFlags);

namespace glyphloaderror {
constexpr int32_t kBadEndPoints = 5121;
constexpr int32_t kBadContourCount = 5123;
constexpr int32_t kBadHeaderContours = 5127;
constexpr int32_t kComponentsTooDeep = 5131;
constexpr int32_t kPoolExhausted = 5132;
constexpr int32_t kShortGlyphData = 5133;
} // namespace glyphloaderror

} // namespace fontengine
