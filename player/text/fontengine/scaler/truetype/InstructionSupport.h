#pragma once

// What every instruction handler of the interpreter shares: the stack,
// error latching and point checks.

#include <cstdint>

#include "player/text/fontengine/scaler/truetype/GlobalGraphicsState.h"
#include "player/text/fontengine/scaler/truetype/LocalGraphicsState.h"
#include "player/text/fontengine/scaler/truetype/PointZone.h"
#include "player/text/fontengine/scaler/truetype/ScalerKey.h"

namespace fontengine {

// A handler gets the position after its opcode and returns where the run
// goes on; the stream end once an error is latched.
using InstructionHandler = const uint8_t* (*)(LocalGraphicsState& gs, const uint8_t* pc, uint8_t opcode);

inline const uint8_t* failInstruction(LocalGraphicsState& gs, uint16_t code)
{
    if (!gs.error)
        gs.error = code;
    return gs.streamEnd;
}

inline int32_t stackDepth(const LocalGraphicsState& gs)
{
    return int32_t(gs.stackPointer - gs.global->stackBase);
}

// The cells an instruction pops must be there, and room must remain for
// what it pushes.
inline bool haveCells(LocalGraphicsState& gs, int32_t pops, int32_t pushes = 0)
{
    const int32_t depth = stackDepth(gs);
    if (depth < pops) {
        failInstruction(gs, kStackUnderflow);
        return false;
    }
    if (int32_t(gs.global->stackEnd - gs.stackPointer) + pops < pushes) {
        failInstruction(gs, kStackOverflow);
        return false;
    }
    return true;
}

inline int32_t popCell(LocalGraphicsState& gs) { return *--gs.stackPointer; }
inline void pushCell(LocalGraphicsState& gs, int32_t value) { *gs.stackPointer++ = value; }

inline bool validPoint(LocalGraphicsState& gs, const PointZone* zone, int32_t point)
{
    if (point >= 0 && point < zone->pointCount)
        return true;
    failInstruction(gs, kBadPoint);
    return false;
}

inline bool inGlyphProgram(const LocalGraphicsState& gs) { return gs.global->programKind == kGlyphProgram; }

inline FunctionDefinition* functionDefinitions(const LocalGraphicsState& gs)
{
    return static_cast<FunctionDefinition*>(gs.global->functionDefinitions);
}

inline FunctionDefinition* instructionDefinitions(const LocalGraphicsState& gs)
{
    return static_cast<FunctionDefinition*>(gs.global->instructionDefinitions);
}

} // namespace fontengine
