#include "player/text/fontengine/font/unicode/UnicodeProperties.h"

#include <algorithm>

namespace fontengine {

using namespace unicode_tables;

namespace {

constexpr uint32_t kStartMask = 0x1FFFFF;
constexpr uint32_t kHangulFirst = 0xAC00;
constexpr uint32_t kHangulLast = 0xD7A3;

uint32_t rangeStart(uint32_t entry) { return entry & kStartMask; }

uint32_t bits(uint32_t entry, int low, int width) { return (entry >> low) & ((1u << width) - 1); }

bool isLvtSyllable(uint32_t codePoint)
{
    return codePoint >= kHangulFirst && codePoint <= kHangulLast && (codePoint - kHangulFirst) % 28 != 0;
}

// Whether the code point's group, in a bit per group of the BMP, holds one.
bool mayBeInBlocks(const uint8_t* blocks, uint32_t codePoint)
{
    const uint32_t block = codePoint >> kBitBlockShift;
    return codePoint <= 0xFFFF && (blocks[block / 8] >> (block % 8) & 1);
}

} // namespace

uint32_t rangeLookup(const RangeTable& table, uint32_t codePoint)
{
    if (codePoint < 128)
        return table.ascii[codePoint];
    uint32_t lo, hi;
    if (codePoint < 0x10000) {
        lo = table.blocks[codePoint >> kRangeBlockShift];
        hi = table.blocks[(codePoint >> kRangeBlockShift) + 1];
    } else {
        lo = table.blocks[kRangeBlockCount];
        hi = table.count - 1u;
    }
    // The last entry of lo to hi that starts at or before the code point,
    // halving without a branch on the comparison: neighbouring letters of
    // a script fall in ranges of their own, in no order a predictor learns.
    uint32_t count = hi - lo + 1;
    while (count > 1) {
        const uint32_t half = count / 2;
        lo = rangeStart(table.entries[lo + half]) <= codePoint ? lo + half : lo;
        count -= half;
    }
    return table.entries[lo];
}

uint32_t maskedSearch(const uint32_t* entries, uint32_t count, uint32_t mask, uint32_t key, uint32_t fallback)
{
    const uint32_t* end = entries + count;
    const uint32_t* found =
        std::lower_bound(entries, end, key, [mask](uint32_t entry, uint32_t k) { return (entry & mask) < k; });
    return found != end && (*found & mask) == key ? *found : fallback;
}

uint32_t generalCategory(uint32_t codePoint)
{
    uint32_t value = bits(rangeLookup(kGeneralCategory, codePoint), 26, 6);
    // Stored values 1 and 2 stand for runs of alternating case.
    if (value == 1)
        return codePoint % 2 == 0 ? kCategoryLu : kCategoryLl;
    if (value == 2)
        return codePoint % 2 == 0 ? kCategoryLl : kCategoryLu;
    return value;
}

bool isNonspacingMark(uint32_t codePoint) { return generalCategory(codePoint) == kCategoryMn; }

uint32_t graphemeClass(uint32_t codePoint)
{
    if (isLvtSyllable(codePoint))
        return kGraphemeLVT;
    return bits(rangeLookup(kGraphemeClass, codePoint), 21, 4);
}

uint32_t scriptOfChar(uint32_t codePoint) { return bits(rangeLookup(kScript, codePoint), 21, 8); }

uint32_t lineBreakClass(uint32_t codePoint)
{
    if (isLvtSyllable(codePoint))
        return kLineH3;
    return bits(rangeLookup(kLineAndWordBreak, codePoint), 26, 6);
}

uint32_t wordBreakClass(uint32_t codePoint) { return bits(rangeLookup(kLineAndWordBreak, codePoint), 21, 5); }

uint32_t bidiClass(uint32_t codePoint) { return bits(rangeLookup(kBidiClass, codePoint), 21, 7); }

uint32_t bracketValue(uint32_t codePoint)
{
    if (!mayBeInBlocks(kBracketBlocks, codePoint))
        return 0;
    return maskedSearch(kBrackets, kBracketCount, kStartMask, codePoint, 0) >> 21;
}

uint32_t bidiMirror(uint32_t codePoint)
{
    if (!mayBeInBlocks(kMirrorBlocks, codePoint))
        return codePoint;
    // One search finds both neighbours: the code point itself (mirrored by
    // the next) comes before the one below it (mirrored by the previous).
    const uint16_t* end = kAdjacentMirrors + kAdjacentMirrorCount;
    const uint16_t* at = std::lower_bound(kAdjacentMirrors, end, codePoint > 0 ? codePoint - 1 : 0);
    if (at != end && *at == codePoint)
        return codePoint + 1;
    if (at != end && codePoint > 0 && *at == codePoint - 1) {
        if (at + 1 != end && at[1] == codePoint)
            return codePoint + 1;
        return codePoint - 1;
    }
    uint32_t other = maskedSearch(kOtherMirrors, kOtherMirrorCount, 0xFFFF, codePoint, 0);
    return other != 0 ? other >> 16 : codePoint;
}

uint32_t eastAsianWidth(uint32_t codePoint) { return bits(rangeLookup(kEastAsianWidth, codePoint), 21, 8); }

uint32_t joiningType(uint32_t codePoint) { return bits(rangeLookup(kJoiningType, codePoint), 21, 7); }

bool isWhiteSpace(uint32_t codePoint) { return bits(rangeLookup(kWhiteSpace, codePoint), 21, 1) != 0; }

bool isDefaultIgnorable(uint32_t codePoint) { return bits(rangeLookup(kIgnorable, codePoint), 21, 2) == 1; }

bool isVariationSelector(uint32_t codePoint) { return bits(rangeLookup(kIgnorable, codePoint), 21, 2) == 3; }

} // namespace fontengine
