#pragma once

#include <cstdint>

namespace fontengine {

struct CffFont;

// Parses one DICT (Top, Private or Font DICT) over [start, start + length)
// of the table into the font. Reserved and refused operators stop the parse;
// other faults are latched and the parse goes on to the DICT's end.
void parseCffDict(CffFont* font, uint64_t start, uint64_t length);

} // namespace fontengine
