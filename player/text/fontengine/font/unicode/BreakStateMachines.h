#pragma once

#include <cstdint>

namespace fontengine {

enum BreakKind : int32_t {
    kBreakOpportunity = 1,
    kBreakMandatory = 2,
};

// What the break machines read and report: the word-break or line-break
// class of the character at a position, and each break found.
struct BreakSource {
    uint32_t (*classAt)(void* context, int32_t position);
    void (*recordBreak)(void* context, int32_t position, int32_t kind);
    void* context;
};

// Word boundaries (UAX #29) at positions first to last, last being the end
// of the text.
void findWordBreaks(int32_t first, int32_t last, const BreakSource& source);
// Line break opportunities and mandatory breaks (UAX #14).
void findLineBreaks(int32_t first, int32_t last, const BreakSource& source);

namespace break_machines {

enum BreakAction : uint8_t {
    kBreakAtCandidate = 0x80,
    kMandatoryAtCandidate = 0x40,
    kBreakHere = 0x20,
    kMandatoryHere = 0x10,
    kSetCandidate = 0x08,
};

// Rows of states, a pair of action and next state per column; column 0 is
// the end of the text, column c + 1 class c, and a class past the columns
// reads as the fallback's.
template <typename Source>
void runMachine(const uint8_t* machine, int32_t first, int32_t last, Source& source, uint32_t fallback)
{
    const uint32_t classCount = machine[0];
    const uint8_t* rows = machine + 1;
    uint32_t state = 0;
    int32_t candidate = -1;
    for (int32_t i = first; i <= last; ++i) {
        uint32_t column = 0;
        if (i != last) {
            column = source.classAt(i) + 1;
            if (column >= classCount)
                column = fallback + 1;
        }
        const uint8_t* cell = rows + (state * classCount + column) * 2;
        const uint8_t action = cell[0];
        if (action & kBreakAtCandidate)
            source.recordBreak(candidate, kBreakOpportunity);
        else if (action & kMandatoryAtCandidate)
            source.recordBreak(candidate, kBreakMandatory);
        if (action & kBreakHere)
            source.recordBreak(i, kBreakOpportunity);
        else if (action & kMandatoryHere)
            source.recordBreak(i, kBreakMandatory);
        if (action & kSetCandidate)
            candidate = i;
        state = cell[1];
    }
}

const uint8_t* wordMachine();
uint32_t wordFallbackClass();

} // namespace break_machines

// findWordBreaks over a source whose classAt(position) and
// recordBreak(position, kind) the walk calls directly: a paragraph's
// analysis asks for a class at every character.
template <typename Source>
void findWordBreaksWith(int32_t first, int32_t last, Source& source)
{
    break_machines::runMachine(break_machines::wordMachine(), first, last, source,
                               break_machines::wordFallbackClass());
}

} // namespace fontengine
