#pragma once

// The instructions that set vectors, measure and move points and round;
// the interpreter's dispatch table reaches them by opcode.

#include <cstdint>

#include "player/text/fontengine/scaler/truetype/InstructionSupport.h"

namespace fontengine {

const uint8_t* setVectorsToAxis(LocalGraphicsState& gs, const uint8_t* pc, uint8_t opcode);
const uint8_t* setProjectionToAxis(LocalGraphicsState& gs, const uint8_t* pc, uint8_t opcode);
const uint8_t* setFreedomToAxis(LocalGraphicsState& gs, const uint8_t* pc, uint8_t opcode);
const uint8_t* setProjectionToLine(LocalGraphicsState& gs, const uint8_t* pc, uint8_t opcode);
const uint8_t* setFreedomToLine(LocalGraphicsState& gs, const uint8_t* pc, uint8_t opcode);
const uint8_t* setProjectionFromStack(LocalGraphicsState& gs, const uint8_t* pc, uint8_t opcode);
const uint8_t* setFreedomFromStack(LocalGraphicsState& gs, const uint8_t* pc, uint8_t opcode);
const uint8_t* getVector(LocalGraphicsState& gs, const uint8_t* pc, uint8_t opcode);
const uint8_t* setFreedomToProjection(LocalGraphicsState& gs, const uint8_t* pc, uint8_t opcode);
const uint8_t* setDualProjectionToLine(LocalGraphicsState& gs, const uint8_t* pc, uint8_t opcode);
const uint8_t* intersectLines(LocalGraphicsState& gs, const uint8_t* pc, uint8_t opcode);

const uint8_t* setRoundState(LocalGraphicsState& gs, const uint8_t* pc, uint8_t opcode);
const uint8_t* setSuperRound(LocalGraphicsState& gs, const uint8_t* pc, uint8_t opcode);
const uint8_t* roundValue(LocalGraphicsState& gs, const uint8_t* pc, uint8_t opcode);

const uint8_t* moveDirectAbsolute(LocalGraphicsState& gs, const uint8_t* pc, uint8_t opcode);
const uint8_t* moveIndirectAbsolute(LocalGraphicsState& gs, const uint8_t* pc, uint8_t opcode);
const uint8_t* moveDirectRelative(LocalGraphicsState& gs, const uint8_t* pc, uint8_t opcode);
const uint8_t* moveIndirectRelative(LocalGraphicsState& gs, const uint8_t* pc, uint8_t opcode);
const uint8_t* moveStackIndirectRelative(LocalGraphicsState& gs, const uint8_t* pc, uint8_t opcode);
const uint8_t* alignToReference(LocalGraphicsState& gs, const uint8_t* pc, uint8_t opcode);
const uint8_t* alignPoints(LocalGraphicsState& gs, const uint8_t* pc, uint8_t opcode);
const uint8_t* interpolatePoints(LocalGraphicsState& gs, const uint8_t* pc, uint8_t opcode);
const uint8_t* interpolateUntouched(LocalGraphicsState& gs, const uint8_t* pc, uint8_t opcode);
const uint8_t* shiftPoints(LocalGraphicsState& gs, const uint8_t* pc, uint8_t opcode);
const uint8_t* shiftContour(LocalGraphicsState& gs, const uint8_t* pc, uint8_t opcode);
const uint8_t* shiftZone(LocalGraphicsState& gs, const uint8_t* pc, uint8_t opcode);
const uint8_t* shiftByPixels(LocalGraphicsState& gs, const uint8_t* pc, uint8_t opcode);
const uint8_t* untouchPoint(LocalGraphicsState& gs, const uint8_t* pc, uint8_t opcode);
const uint8_t* flipPoints(LocalGraphicsState& gs, const uint8_t* pc, uint8_t opcode);
const uint8_t* flipRange(LocalGraphicsState& gs, const uint8_t* pc, uint8_t opcode);
const uint8_t* getCoordinate(LocalGraphicsState& gs, const uint8_t* pc, uint8_t opcode);
const uint8_t* setCoordinate(LocalGraphicsState& gs, const uint8_t* pc, uint8_t opcode);
const uint8_t* measureDistance(LocalGraphicsState& gs, const uint8_t* pc, uint8_t opcode);
const uint8_t* deltaPoints(LocalGraphicsState& gs, const uint8_t* pc, uint8_t opcode);
const uint8_t* deltaCvt(LocalGraphicsState& gs, const uint8_t* pc, uint8_t opcode);

// The projection functions the vector setters install, for the set-up of
// each run (both vectors on x).
void setVectorsOnXAxis(LocalGraphicsState& gs);

} // namespace fontengine
