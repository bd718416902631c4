#pragma once

#include <cstdint>

#include "player/text/fontengine/font/unicode/UnicodeTableSizes.h"

namespace fontengine::unicode_tables {

// Sorted entries: a range's first code point in bits 0-20, its value bits
// above; a range runs to the next entry's start, the last starts at 0x110000.
// blocks[b] is the entry covering the first code point of the BMP's block b
// (kRangeBlockShift bits of code point each), so a code point of that block
// lies in entries blocks[b] to blocks[b + 1]; blocks[kRangeBlockCount]
// covers U+10000, and those above lie in it to the last entry. ascii[c] is
// the entry covering ASCII code point c, found without a search.
struct RangeTable {
    const uint32_t* entries;
    const uint16_t* blocks;
    const uint32_t* ascii;
    uint16_t count;
};

extern const RangeTable kGeneralCategory;
extern const RangeTable kGraphemeClass;
extern const RangeTable kScript;
extern const RangeTable kLineAndWordBreak;
extern const RangeTable kBidiClass;
extern const RangeTable kEastAsianWidth;
extern const RangeTable kJoiningType;
extern const RangeTable kWhiteSpace;
extern const RangeTable kIgnorable;
extern const RangeTable kCaseKind;

// Code point in bits 0-20, bracket value above.
extern const uint32_t kBrackets[kBracketCount];
// A bit per kBitBlockShift bits of code point of the BMP holding a bracket.
extern const uint8_t kBracketBlocks[kBitBlockCount / 8];
// Each mirrored with the next code point.
extern const uint16_t kAdjacentMirrors[kAdjacentMirrorCount];
// Code point in the low half, its mirror in the high half.
extern const uint32_t kOtherMirrors[kOtherMirrorCount];
// A bit per kBitBlockShift bits of code point of the BMP holding a mirrored
// code point.
extern const uint8_t kMirrorBlocks[kBitBlockCount / 8];
extern const uint32_t kCaseDeltas[kCaseDeltaCount];
extern const uint32_t kSpecialCasing[kSpecialCasingCount];
extern const uint16_t kSpecialCasingUnits[kSpecialCasingUnitCount];
extern const uint32_t kCompositionTrie[kCompositionTrieCount];
// The word machine's class count, then its (action, next state) pairs; the
// line machine's directly after.
extern const uint8_t kBreakStates[kBreakStateBytes];

} // namespace fontengine::unicode_tables
