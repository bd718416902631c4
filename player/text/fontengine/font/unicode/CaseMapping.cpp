/*
 * Maps a code point to its upper or lower form through one packed table entry, whose kind selects
 * the arithmetic or a lookup of a longer sequence. Code points without a mapping come back
 * unchanged with a count of one, so callers needn't treat them separately.
 */
#include "player/text/fontengine/font/unicode/CaseMapping.h"

#include "player/text/fontengine/font/unicode/UnicodeProperties.h"

namespace fontengine {

using namespace unicode_tables;

namespace {

// The values are the top three bits of a table entry, so they must stay in step with the table.
enum CaseKind : uint32_t {
    kUnchanged = 0,
    kEvenUpperPair = 1,
    kOddUpperPair = 2,
    kTriple = 3,
    kUpperByDelta = 4,
    kLowerByDelta = 5,
    kSpecial = 6,
};

enum class Direction { kUpper, kLower };

constexpr uint32_t kTurkicFollows = 1;

int32_t single(uint32_t codePoint, uint32_t* out)
{
    out[0] = codePoint;
    return 1;
}

int32_t special(uint32_t codePoint, uint32_t index, bool turkic, Direction direction, uint32_t* out)
{
    uint32_t entry = kSpecialCasing[index];
    // The flag says that the entry right after this one holds the Turkic variant.
    if (turkic && (entry >> 28) & kTurkicFollows)
        entry = kSpecialCasing[index + 1];
    uint32_t start = entry & 0xFFFF;
    uint32_t upperCount = (entry >> 26) & 3;
    uint32_t titleCount = (entry >> 24) & 3;
    uint32_t lowerCount = (entry >> 22) & 3;
    uint32_t count = direction == Direction::kUpper ? upperCount : lowerCount;
    if (count == 0)
        return single(codePoint, out);
    // Units are stored as upper, title, then lower. With two upper and two title units, the lower
    // form begins four past start.
    if (direction == Direction::kLower)
        start += upperCount + titleCount;
    for (uint32_t i = 0; i < count; ++i)
        out[i] = kSpecialCasingUnits[start + i];
    return static_cast<int32_t>(count);
}

int32_t mapCase(uint32_t codePoint, bool turkic, Direction direction, uint32_t* out)
{
    uint32_t entry = rangeLookup(kCaseKind, codePoint);
    uint32_t kind = entry >> 29;
    uint32_t argument = (entry >> 21) & 0xFF;
    bool upper = direction == Direction::kUpper;
    bool odd = codePoint % 2 != 0;
    switch (kind) {
    case kEvenUpperPair:
        // In the pair 0x0100 and 0x0101, 0x0101 uppercases to 0x0100, while 0x0100 is already
        // upper and falls through unchanged.
        if (upper && odd)
            return single(codePoint - 1, out);
        if (!upper && !odd)
            return single(codePoint + 1, out);
        break;
    case kOddUpperPair:
        if (upper && !odd)
            return single(codePoint - 1, out);
        if (!upper && odd)
            return single(codePoint + 1, out);
        break;
    case kTriple:
        // The argument is the offset within an upper, title, lower run. For 0x01C5 it is 1, giving
        // 0x01C4 as upper and 0x01C6 as lower.
        return single(upper ? codePoint - argument : codePoint + 2 - argument, out);
    case kUpperByDelta:
        if (upper)
            return single(codePoint - kCaseDeltas[argument], out);
        break;
    case kLowerByDelta:
        if (!upper)
            return single(codePoint + kCaseDeltas[argument], out);
        break;
    case kSpecial:
        return special(codePoint, argument, turkic, direction, out);
    default:
        break;
    }
    return single(codePoint, out);
}

} // namespace

int32_t toUpper(uint32_t codePoint, bool turkic, uint32_t* out)
{
    return mapCase(codePoint, turkic, Direction::kUpper, out);
}

int32_t toLower(uint32_t codePoint, bool turkic, uint32_t* out)
{
    return mapCase(codePoint, turkic, Direction::kLower, out);
}

} // namespace fontengine
