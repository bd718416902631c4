#pragma once

#include <cstdint>

#include "player/text/fontengine/font/FontEngineClientCallbacks.h"

namespace fontengine {

class LayoutBuffer;
struct LineSink;

// A walked line as byte codes with 64-bit operands: only changes of font,
// size, y, rotation and client area are stored, glyph ids below 237 live in
// the code byte, each atom stores only what its predecessor does not
// predict, and a glyph's operand also says whether its atom and a boundary
// mark follow it. Codes end with 0.
struct LineRecording {
    int32_t callerValues[2];
    uint8_t* codes;
    uint64_t* operands;
};

// Null, with the error in the buffer's word, when the recording itself cannot
// be allocated; other errors leave a shorter recording that still ends.
LineRecording* recordLine(LayoutBuffer* buffer, int32_t start, int32_t visibleEnd, int32_t end,
                          const int32_t callerValues[2]);
void replayLine(const LineRecording* recording, LineSink* sink);
void freeRecording(FontEngineClientCallbacks* client, LineRecording* recording);

} // namespace fontengine
