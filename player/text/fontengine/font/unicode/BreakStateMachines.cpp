#include "player/text/fontengine/font/unicode/BreakStateMachines.h"

#include "player/text/fontengine/font/unicode/UnicodeProperties.h"

namespace fontengine {

using namespace unicode_tables;

namespace {

enum BreakAction : uint8_t {
    kBreakAtCandidate = 0x80,
    kMandatoryAtCandidate = 0x40,
    kBreakHere = 0x20,
    kMandatoryHere = 0x10,
    kSetCandidate = 0x08,
};

const uint8_t* lineMachine() { return kBreakStates + 1 + kBreakStates[0] * kWordBreakStates * 2; }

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

void runMachine(const uint8_t* machine, bool lineClasses, int32_t first, int32_t last, const BreakSource& source)
{
    uint32_t classCount = machine[0];
    const uint8_t* rows = machine + 1;
    uint32_t state = 0;
    int32_t candidate = -1;
    for (int32_t i = first; i <= last; ++i) {
        uint32_t column = 0;
        if (i != last) {
            uint32_t value = source.classAt(source.context, i);
            column = (lineClasses ? lineColumnClass(value) : value) + 1;
            if (column >= classCount)
                column = lineClasses ? kLineAL + 1 : kWordOther + 1;
        }
        const uint8_t* cell = rows + (state * classCount + column) * 2;
        uint8_t action = cell[0];
        if (action & kBreakAtCandidate)
            source.recordBreak(source.context, candidate, kBreakOpportunity);
        else if (action & kMandatoryAtCandidate)
            source.recordBreak(source.context, candidate, kBreakMandatory);
        if (action & kBreakHere)
            source.recordBreak(source.context, i, kBreakOpportunity);
        else if (action & kMandatoryHere)
            source.recordBreak(source.context, i, kBreakMandatory);
        if (action & kSetCandidate)
            candidate = i;
        state = cell[1];
    }
}

} // namespace

void findWordBreaks(int32_t first, int32_t last, const BreakSource& source)
{
    runMachine(kBreakStates, false, first, last, source);
}

void findLineBreaks(int32_t first, int32_t last, const BreakSource& source)
{
    runMachine(lineMachine(), true, first, last, source);
}

} // namespace fontengine
