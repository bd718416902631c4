/*
 * Runs the word and line break state machines over a caller's BreakSource. Both tables sit in one
 * byte array, and small adapters turn the source's callbacks into the members that the shared walk
 * calls.
 */
#include "player/text/fontengine/font/unicode/BreakStateMachines.h"

#include "player/text/fontengine/font/unicode/UnicodeProperties.h"

namespace fontengine {

using namespace unicode_tables;
using namespace break_machines;

namespace {

// The line table follows the word table: one byte of column count, then two bytes per column for
// each word state. With 20 columns and 10 states it would start at byte 401.
const uint8_t* lineMachine() { return kBreakStates + 1 + kBreakStates[0] * kWordBreakStates * 2; }

// Folds classes much as rule LB1 of UAX #14 does, except that SA becomes AL for all characters,
// combining marks included.
uint32_t lineColumnClass(uint32_t lineClass)
{
    switch (lineClass) {
    case kLineAI:
    case kLineSA:
    case kLineSG:
    case kLineXX:
        return kLineAL;
    case kLineCJ:
        return kLineNS;
    default:
        return lineClass;
    }
}

// The line machine reads classes through their column class.
struct LineColumns {
    const BreakSource& source;
    uint32_t classAt(int32_t position) { return lineColumnClass(source.classAt(source.context, position)); }
    void recordBreak(int32_t position, int32_t kind) { source.recordBreak(source.context, position, kind); }
};

struct WordColumns {
    const BreakSource& source;
    uint32_t classAt(int32_t position) { return source.classAt(source.context, position); }
    void recordBreak(int32_t position, int32_t kind) { source.recordBreak(source.context, position, kind); }
};

} // namespace

namespace break_machines {

const uint8_t* wordMachine() { return kBreakStates; }
uint32_t wordFallbackClass() { return kWordOther; }

} // namespace break_machines

void findWordBreaks(int32_t first, int32_t last, const BreakSource& source)
{
    WordColumns columns{source};
    findWordBreaksWith(first, last, columns);
}

void findLineBreaks(int32_t first, int32_t last, const BreakSource& source)
{
    LineColumns columns{source};
    break_machines::runMachine(lineMachine(), first, last, columns, kLineAL);
}

} // namespace fontengine
