#pragma once

#include <cstdint>

#include "player/text/fontengine/scaler/truetype/LocalGraphicsState.h"

namespace fontengine {

// Executes instructions from start to end (the font program, the
// pre-program or a glyph program) until the end or the first error, whose
// code it returns (0: none) and keeps in the state.
uint16_t runProgram(LocalGraphicsState& gs, const uint8_t* start, const uint8_t* end);

// The CVT factor of the projection vector (16.16), computed once after each
// change of the vector.
int32_t projectionCvtFactor(LocalGraphicsState& gs);

// The CVT access and single width of a square instance, and of a
// non-square one, whose CVT holds values in the units of its larger axis.
int32_t readCvtPlain(LocalGraphicsState& gs, int32_t index);
int32_t readCvtScaled(LocalGraphicsState& gs, int32_t index);
void addCvtPlain(LocalGraphicsState& gs, int32_t index, int32_t amount);
void addCvtScaled(LocalGraphicsState& gs, int32_t index, int32_t amount);
int32_t singleWidthPlain(LocalGraphicsState& gs);
int32_t singleWidthScaled(LocalGraphicsState& gs);

// The number of inline bytes an opcode carries when skipped, or a marker
// for the counted pushes; non-zero exactly for the push instructions.
uint8_t inlineDataBytes(uint8_t opcode);

} // namespace fontengine
