#pragma once

#include <cstdint>

#include "player/text/fontengine/scaler/truetype/ScalerKey.h"

namespace fontengine {

struct LocalGraphicsState;

// The font program, once per opened font: only definitions and pushes
// run. Returns the interpreter's error (0: none).
int32_t runFontProgram(ScalerKey* key, const ScalerInput* input);

// The pre-program of a size, or its results restored from the per-size
// cache slot; a slot made anew is saved afterwards. Returns 0, -1 (a valid
// slot without a block), -4 (no block), 5128 (the CVT refused) or the
// interpreter's error.
int32_t runPreProgram(ScalerKey* key, ScalerInput* input, ScalerOutput* output);

// The bytes a per-size cache block takes.
uint32_t perSizeCacheBytes(const ScalerKey* key);

// A state for a program of the kind: the live parameters taken from the
// defaults and the run's result flags cleared. False: nothing may run at
// this size.
bool prepareProgramRun(ScalerKey* key, const ScalerInput* input, uint8_t kind, LocalGraphicsState& gs);

// Puts the state of a per-size cache slot's block back into the font area,
// unless the area holds it unchanged.
void restorePerSizeCache(ScalerKey* key, const uint8_t* block, int32_t slot);

// The twilight zone of maxTwilightPoints points in one contour, zeroed.
void resetTwilightZone(ScalerKey* key);

} // namespace fontengine
