/*
 * Maps single UTF-16 units to upper or lower case. Latin-1 is handled by arithmetic; other units
 * try the constant-shift ranges, then the alternating pairs, then a sorted exception table, and
 * the first match wins. A unit that no step knows maps to itself, and because one unit always
 * gives one unit, mappings that need several characters are not expressed.
 */
#include "vm/core/UnicodeCase.h"

#include <algorithm>
#include <cstdint>

#include "vm/core/UnicodeCaseTables.h"

namespace razuvez {

namespace {

// A run of letters, both ends included, whose other case lies at a constant distance.
struct ShiftRange {
    char16_t first;
    char16_t last;
    int16_t shift;
};

// Units of one parity in [first, last] that map to their neighbour.
struct PairRange {
    char16_t first;
    char16_t last;
    // Zero means that there is no such run.
    char16_t skipFirst; // a run inside the range the rule leaves to the tables
    char16_t skipLast;
};

// For example, 0x0451 lies in the first range and becomes 0x0451 - 80 = 0x0401.
constexpr ShiftRange kUpperShifts[] = {
    {0x0450, 0x045F, -80}, {0x0430, 0x044F, -32}, {0x03B1, 0x03CB, -32}, {0xFF41, 0xFF5A, -32},
    {0x0561, 0x0586, -48}, {0x24D0, 0x24E9, -26}, {0x2170, 0x217F, -16}, {0x1F00, 0x1F07, 8},
    {0x1F10, 0x1F15, 8},   {0x1F20, 0x1F27, 8},   {0x1F30, 0x1F37, 8},
};

constexpr ShiftRange kLowerShifts[] = {
    {0x0400, 0x040F, 80},  {0x0410, 0x042F, 32},  {0x0391, 0x03AB, 32},  {0xFF21, 0xFF3A, 32},
    {0x0531, 0x0556, 48},  {0x10A0, 0x10C5, 48},  {0x24B6, 0x24CF, 26},  {0x2160, 0x216F, 16},
    {0x1F08, 0x1F0F, -8},  {0x1F18, 0x1F1D, -8},  {0x1F28, 0x1F2F, -8},  {0x1F38, 0x1F3F, -8},
};

// Small letters of the pairs: the odd or even member maps one down.
constexpr PairRange kUpperPairs[] = {
    {0x0101, 0x012F, 0, 0},      {0x013A, 0x0148, 0, 0},      {0x014B, 0x0177, 0, 0},
    {0x0201, 0x0233, 0x0221, 0x0221}, {0x03D9, 0x03EF, 0, 0}, {0x0461, 0x04BF, 0x0483, 0x0489},
    {0x04D1, 0x04F9, 0, 0},      {0x1E01, 0x1E95, 0, 0},      {0x1EA1, 0x1EF9, 0, 0},
};

// The same blocks as kUpperPairs, each moved down by one so that the parity of first selects the
// capitals.
constexpr PairRange kLowerPairs[] = {
    {0x0100, 0x012E, 0, 0},      {0x0139, 0x0147, 0, 0},      {0x014A, 0x0176, 0, 0},
    {0x0200, 0x0232, 0x0220, 0x0220}, {0x03D8, 0x03EE, 0, 0}, {0x0460, 0x04BE, 0x0482, 0x0488},
    {0x04D0, 0x04F8, 0, 0},      {0x1E00, 0x1E94, 0, 0},      {0x1EA0, 0x1EF8, 0, 0},
};

// Writes out only when it returns true, as does paired(); callers must not read it otherwise.
template <size_t N>
bool shifted(const ShiftRange (&ranges)[N], char16_t unit, char16_t& out)
{
    for (const ShiftRange& range : ranges) {
        if (unit >= range.first && unit <= range.last) {
            out = char16_t(unit + range.shift);
            return true;
        }
    }
    return false;
}

template <size_t N>
bool paired(const PairRange (&ranges)[N], char16_t unit, int delta, char16_t& out)
{
    for (const PairRange& range : ranges) {
        // The parity of the range's first unit selects which members are mapped. With the upper
        // pairs, 0x0101 is odd like its range start and becomes 0x0100, while 0x0102 is even,
        // matches nothing and is left for the table. 0x0221 has the right parity but falls in a
        // skipped run.
        const bool sameParity = (unit & 1) == (range.first & 1);
        const bool skipped = range.skipFirst && unit >= range.skipFirst && unit <= range.skipLast;
        if (unit >= range.first && unit <= range.last && sameParity && !skipped) {
            out = char16_t(unit + delta);
            return true;
        }
    }
    return false;
}

template <size_t N>
char16_t fromTable(const CasePair (&table)[N], char16_t unit)
{
    const CasePair* end = table + N;
    // The binary search needs the table sorted by ascending unit. It finds the first entry not
    // below the unit, which may be a larger one or the end, so both are checked before the mapping
    // is used.
    const CasePair* found = std::lower_bound(table, end, unit, [](const CasePair& pair, char16_t key) { return pair.unit < key; });
    return found != end && found->unit == unit ? found->mapped : unit;
}

// Stops short of 0xFF, whose capital is U+0178 in Unicode and not 32 below it; that unit takes the
// lookup path.
constexpr char16_t kLatin1Last = 0xFE;

} // namespace

char16_t UnicodeCase::toUpper(char16_t unit)
{
    if (unit <= kLatin1Last) {
        // 0xF7 is the division sign, which sits among the small letters but has no case. 0xE9
        // becomes 0xC9, while 0xDF lies below the range and stays as it is.
        const bool small = (unit >= 'a' && unit <= 'z') || (unit >= 0xE0 && unit != 0xF7);
        return small ? char16_t(unit - 32) : unit;
    }
    char16_t mapped;
    if (shifted(kUpperShifts, unit, mapped) || paired(kUpperPairs, unit, -1, mapped))
        return mapped;
    return fromTable(kUpperExceptions, unit);
}

char16_t UnicodeCase::toLower(char16_t unit)
{
    if (unit <= kLatin1Last) {
        // 0xD7, the multiplication sign, is left out for the same reason, and 0xDE is the last
        // Latin-1 capital.
        const bool capital = (unit >= 'A' && unit <= 'Z') || (unit >= 0xC0 && unit <= 0xDE && unit != 0xD7);
        return capital ? char16_t(unit + 32) : unit;
    }
    char16_t mapped;
    if (shifted(kLowerShifts, unit, mapped) || paired(kLowerPairs, unit, 1, mapped))
        return mapped;
    return fromTable(kLowerExceptions, unit);
}

} // namespace razuvez
