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

} // namespace fontengine
