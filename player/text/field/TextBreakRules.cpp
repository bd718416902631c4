/*
 * Decides whether a line may be broken between two neighbouring character codes, and converts
 * between legacy bytes and such codes. Mode 0 takes the legacy rules, which work on code page
 * values and compact byte lists; other modes take Unicode rules with sorted range tables. In both,
 * the tables are asked in the same order: first what must not end or start a line, then what must
 * stay with a digit. The functions keep no state, but the legacy ones depend on the current code
 * page.
 */
#include "player/text/field/TextBreakRules.h"

#include <algorithm>

#include "player/text/field/LegacyCodePage.h"
#include "vm/gc/GCHeap.h"

namespace coreplayer {

namespace {

// Both ends are included; a single code has first equal to last.
struct CodeRange {
    uint16_t first;
    uint16_t last;
};

// Binary search for the first range whose last is not below the code, followed by a check that it
// also starts early enough. The ranges must be ascending and must not overlap. In kClosing, 0x003B
// finds {0x003A, 0x003B} and matches, while 0x003C finds {0x003F, 0x003F}, which starts too late.
template<size_t N>
bool inRanges(const CodeRange (&ranges)[N], uint16_t code)
{
    const CodeRange* end = ranges + N;
    const CodeRange* it = std::lower_bound(ranges, end, code, [](const CodeRange& r, uint16_t c) { return r.last < c; });
    return it != end && it->first <= code;
}

// Codes that must not be the last on a line, chiefly opening brackets. No-break characters such as
// 0x00A0, 0x2011 and 0xFEFF stand both here and in kClosing, so they hold on to both neighbours.
// Keep the order ascending when adding a code.
constexpr CodeRange kOpening[] = {
    {0x0028, 0x0028}, {0x005B, 0x005B}, {0x007B, 0x007B}, {0x00A0, 0x00A0}, {0x0F0C, 0x0F0C}, {0x0F3A, 0x0F3A},
    {0x0F3C, 0x0F3C}, {0x169B, 0x169B}, {0x2007, 0x2007}, {0x2011, 0x2011}, {0x201A, 0x201A}, {0x201E, 0x201E},
    {0x202F, 0x202F}, {0x2045, 0x2045}, {0x207D, 0x207D}, {0x208D, 0x208D}, {0x2329, 0x2329}, {0x3008, 0x3008},
    {0x300A, 0x300A}, {0x300C, 0x300C}, {0x300E, 0x300E}, {0x3010, 0x3010}, {0x3014, 0x3014}, {0x3016, 0x3016},
    {0x3018, 0x3018}, {0x301A, 0x301A}, {0x301D, 0x301D}, {0xFD3E, 0xFD3E}, {0xFE35, 0xFE35}, {0xFE37, 0xFE37},
    {0xFE39, 0xFE39}, {0xFE3B, 0xFE3B}, {0xFE3D, 0xFE3D}, {0xFE3F, 0xFE3F}, {0xFE41, 0xFE41}, {0xFE43, 0xFE43},
    {0xFE59, 0xFE59}, {0xFE5B, 0xFE5B}, {0xFE5D, 0xFE5D}, {0xFEFF, 0xFEFF}, {0xFF08, 0xFF08}, {0xFF3B, 0xFF3B},
    {0xFF5B, 0xFF5B}, {0xFF62, 0xFF62},
};

// Codes that must not start a line: closing brackets, sentence marks, small kana and the like. The
// same ascending order is required.
constexpr CodeRange kClosing[] = {
    {0x0021, 0x0021}, {0x0029, 0x0029}, {0x002C, 0x002C}, {0x002E, 0x002E}, {0x003A, 0x003B}, {0x003F, 0x003F},
    {0x005D, 0x005D}, {0x007D, 0x007D}, {0x00A0, 0x00A0}, {0x0589, 0x0589}, {0x0E5A, 0x0E5B}, {0x0F0C, 0x0F0C},
    {0x0F3B, 0x0F3B}, {0x0F3D, 0x0F3D}, {0x169C, 0x169C}, {0x17D4, 0x17D4}, {0x17D6, 0x17DA}, {0x2007, 0x2007},
    {0x2011, 0x2011}, {0x202F, 0x202F}, {0x203C, 0x203C}, {0x2044, 0x2044}, {0x2046, 0x2046}, {0x207E, 0x207E},
    {0x208E, 0x208E}, {0x232A, 0x232A}, {0x3001, 0x3002}, {0x3005, 0x3005}, {0x3009, 0x3009}, {0x300B, 0x300B},
    {0x300D, 0x300D}, {0x300F, 0x300F}, {0x3011, 0x3011}, {0x3015, 0x3015}, {0x3017, 0x3017}, {0x3019, 0x3019},
    {0x301B, 0x301C}, {0x301E, 0x301F}, {0x3041, 0x3041}, {0x3043, 0x3043}, {0x3045, 0x3045}, {0x3047, 0x3047},
    {0x3049, 0x3049}, {0x3063, 0x3063}, {0x3083, 0x3083}, {0x3085, 0x3085}, {0x3087, 0x3087}, {0x308E, 0x308E},
    {0x309B, 0x309E}, {0x30A1, 0x30A1}, {0x30A3, 0x30A3}, {0x30A5, 0x30A5}, {0x30A7, 0x30A7}, {0x30A9, 0x30A9},
    {0x30C3, 0x30C3}, {0x30E3, 0x30E3}, {0x30E5, 0x30E5}, {0x30E7, 0x30E7}, {0x30EE, 0x30EE}, {0x30F5, 0x30F6},
    {0x30FB, 0x30FB}, {0x30FD, 0x30FD}, {0xFD3F, 0xFD3F}, {0xFE36, 0xFE36}, {0xFE38, 0xFE38}, {0xFE3A, 0xFE3A},
    {0xFE3C, 0xFE3C}, {0xFE3E, 0xFE3E}, {0xFE40, 0xFE40}, {0xFE42, 0xFE42}, {0xFE44, 0xFE44}, {0xFE50, 0xFE50},
    {0xFE52, 0xFE52}, {0xFE54, 0xFE57}, {0xFE5A, 0xFE5A}, {0xFE5C, 0xFE5C}, {0xFE5E, 0xFE5E}, {0xFEFF, 0xFEFF},
    {0xFF01, 0xFF01}, {0xFF09, 0xFF09}, {0xFF0C, 0xFF0C}, {0xFF0E, 0xFF0E}, {0xFF1A, 0xFF1B}, {0xFF1F, 0xFF1F},
    {0xFF3D, 0xFF3D}, {0xFF5D, 0xFF5D}, {0xFF61, 0xFF61}, {0xFF63, 0xFF65}, {0xFF67, 0xFF70}, {0xFF9E, 0xFF9F},
};

// Consulted only when a digit follows, so that a currency or plus sign stays with its number.
constexpr CodeRange kNumericPrefix[] = {
    {0x0024, 0x0024}, {0x002B, 0x002B}, {0x002D, 0x002D}, {0x005C, 0x005C}, {0x00A3, 0x00A5}, {0x00B1, 0x00B1},
    {0x09F2, 0x09F3}, {0x0E3F, 0x0E3F}, {0x17DB, 0x17DB}, {0x20A0, 0x20A6}, {0x20A8, 0x20AF}, {0x2116, 0x2116},
    {0x2212, 0x2213}, {0xFE69, 0xFE69}, {0xFF04, 0xFF04}, {0xFFE1, 0xFFE1}, {0xFFE5, 0xFFE6},
};

// The counterpart for signs after a digit, such as percent.
constexpr CodeRange kNumericSuffix[] = {
    {0x0025, 0x0025}, {0x00A2, 0x00A2}, {0x00B0, 0x00B0}, {0x2030, 0x2037}, {0x20A7, 0x20A7}, {0x2103, 0x2103},
    {0x2109, 0x2109}, {0x2126, 0x2126}, {0xFE6A, 0xFE6A}, {0xFF05, 0xFF05}, {0xFFE0, 0xFFE0},
};

// Markers in the zero-terminated byte lists below. kHigh is followed by the high byte that applies
// to all entries up to the next kHigh; before the first one it is 0, which means single-byte
// codes. kRange is followed by the first and last low byte of an inclusive range. The values 0, 1
// and 2 therefore cannot be listed as plain low bytes.
constexpr uint8_t kHigh = 1;
constexpr uint8_t kRange = 2;

constexpr uint8_t kLegacyOpening[] = {
    0x24, 0x28, 0x5B, 0x5C, 0x7B, 0xA2, kHigh, 0x81, 0x65, 0x67, 0x69, 0x6B, 0x6D, 0x6F,
    0x71, 0x73, 0x75, 0x77, 0x79, 0x8F, 0x90, 0x92, 0,
};
constexpr uint8_t kLegacyClosing[] = {
    0x21, 0x25, 0x29, 0x2C, 0x2E, 0x3F, 0x5D, 0x7D, 0xA1, kRange, 0xA3, 0xB0, 0xDE, 0xDF,
    kHigh, 0x81, kRange, 0x41, 0x4B, kRange, 0x52, 0x55, 0x58, 0x5B, 0x66, 0x68, 0x6A, 0x6C, 0x6E, 0x70,
    0x72, 0x74, 0x76, 0x78, 0x7A, kRange, 0x8B, 0x8E, 0x91, 0x93, 0xF1,
    kHigh, 0x82, 0x9F, 0xA1, 0xA3, 0xA5, 0xA7, 0xC1, 0xE1, 0xE3, 0xE5, 0xEC,
    kHigh, 0x83, 0x40, 0x42, 0x44, 0x46, 0x48, 0x62, 0x83, 0x85, 0x87, 0x8E, 0x95, 0x96, 0,
};
// Starts with kHigh, as does the suffix list, so no single-byte code can match in either.
constexpr uint8_t kLegacyPrefix[] = {kHigh, 0x81, 0x60, 0x8F, 0x90, 0x91, 0x92, 0x97, kRange, 0xE5, 0xE8, 0};
constexpr uint8_t kLegacySuffix[] = {kHigh, 0x81, kRange, 0x8B, 0x8E, 0x93,
                                     kHigh, 0x87, kRange, 0x9F, 0xB5, kRange, 0xBD, 0xC1, 0};

bool isDigit(uint16_t code) { return code >= '0' && code <= '9'; }

bool spaceOrHyphen(uint16_t code) { return code == ' ' || code == '-'; }

// A space or hyphen on either side permits the break, so "a-b" may be broken before the hyphen as
// well as after it.
bool spaceAndHyphenRule(uint16_t prev, uint16_t next) { return spaceOrHyphen(prev) || spaceOrHyphen(next); }

} // namespace

// Wide here means from 0x500 up, except 0x530 to 0x5ff and 0x1e00 to 0x22ff. Thus 0x3042 is wide
// and 0x2190 is not. Surrogate halves count as wide, which canWrapBetween has to allow for.
bool TextBreakRules::isWide(uint16_t code)
{
    return code >= 0x500 && !(code >= 0x530 && code <= 0x5ff) && !(code >= 0x1e00 && code <= 0x22ff);
}

bool TextBreakRules::noBreakAfter(uint16_t code) { return inRanges(kOpening, code); }
bool TextBreakRules::noBreakBefore(uint16_t code) { return inRanges(kClosing, code); }
bool TextBreakRules::numericPrefix(uint16_t code) { return inRanges(kNumericPrefix, code); }
bool TextBreakRules::numericSuffix(uint16_t code) { return inRanges(kNumericSuffix, code); }

// These hand out the raw lists in the marker format, to be read with codeInRangeList.
const uint8_t* TextBreakRules::legacyNoBreakAfter() { return kLegacyOpening; }
const uint8_t* TextBreakRules::legacyNoBreakBefore() { return kLegacyClosing; }
const uint8_t* TextBreakRules::legacyNumericPrefix() { return kLegacyPrefix; }
const uint8_t* TextBreakRules::legacyNumericSuffix() { return kLegacySuffix; }

// Scans the list from the front while tracking the current high byte. For 0x81E6 in kLegacyPrefix,
// kHigh sets 0x81, the single low bytes differ from 0xE6, and the range 0xE5 to 0xE8 matches. The
// same low byte under another high byte does not.
bool TextBreakRules::codeInRangeList(const uint8_t* list, uint16_t code)
{
    const uint8_t high = uint8_t(code >> 8);
    const uint8_t low = uint8_t(code);
    uint8_t current = 0;
    for (const uint8_t* p = list; *p; ++p) {
        if (*p == kHigh) {
            // A list that ends right after a marker stops the scan here; going on would step over
            // the terminator and read past the array.
            current = *++p;
            if (!current)
                return false;
        } else if (*p == kRange) {
            if (!p[1] || !p[2])
                return false;
            if (current == high && low >= p[1] && low <= p[2])
                return true;
            // Moves to the upper bound, and the loop's own increment then moves to the next entry.
            p += 2;
        } else if (current == high && *p == low) {
            return true;
        }
    }
    return false;
}

bool TextBreakRules::canBreakUnicode(uint16_t prev, uint16_t next)
{
    // Two narrow codes never reach the tables. With at least one wide code a break is allowed
    // unless a table forbids it: 0x3042 before 0x3044 may break, 0x3042 before 0x3002 may not.
    if (!isWide(prev) && !isWide(next))
        return spaceAndHyphenRule(prev, next);
    if (noBreakAfter(prev) || noBreakBefore(next))
        return false;
    if (isDigit(next) && numericPrefix(prev))
        return false;
    return !(isDigit(prev) && numericSuffix(next));
}

bool TextBreakRules::canBreakLegacy(uint16_t prev, uint16_t next, bool flag)
{
    // The lists apply only if the caller asks for them, one of the codes is outside ASCII and the
    // code page is double-byte. Otherwise only the previous code counts, so a break may follow a
    // space or hyphen but not precede one.
    if (flag && (prev >= 128 || next >= 128) && LegacyCodePage::current().isDoubleByte()) {
        if (codeInRangeList(kLegacyOpening, prev) || codeInRangeList(kLegacyClosing, next))
            return false;
        if (isDigit(next) && codeInRangeList(kLegacyPrefix, prev))
            return false;
        return !(isDigit(prev) && codeInRangeList(kLegacySuffix, next));
    }
    return spaceOrHyphen(prev);
}

bool TextBreakRules::canBreakBetween(uint16_t prev, uint16_t next, int32_t mode, bool legacyFlag)
{
    if (mode == 0)
        return canBreakLegacy(prev, next, legacyFlag);
    if (isWide(prev) || isWide(next))
        return canBreakUnicode(prev, next);
    return spaceAndHyphenRule(prev, next);
}

// Differs from canBreakBetween in three ways: mode 0 never uses the legacy lists, narrow text does
// not break before a hyphen, and a surrogate pair is kept whole. Without that last test the pair
// would be split, since both halves are wide and neither is in a table.
bool TextBreakRules::canWrapBetween(uint16_t prev, uint16_t next, int32_t mode)
{
    if (mode == 0)
        return canBreakLegacy(prev, next, false);
    if (isWide(prev) || isWide(next))
        return !(isHighSurrogate(prev) && isLowSurrogate(next)) && canBreakUnicode(prev, next);
    return next == ' ' || spaceOrHyphen(prev);
}

std::vector<uint16_t> TextBreakRules::legacyBytesToCodes(const uint8_t* text, int32_t start, int32_t count)
{
    // Counts of 0 and -1 pass this check and give an empty result.
    if (count < -1)
        TVgc::GCHeap::failTooLarge();
    std::vector<uint16_t> codes;
    const LegacyCodePage& codePage = LegacyCodePage::current();
    for (int32_t i = start; i < start + count; ++i) {
        if (codePage.isLeadByte(text[i])) {
            // A lead byte whose second byte lies outside the span is dropped, not read beyond the
            // end.
            if (i + 1 >= start + count)
                break;
            // The lead byte becomes the high half, so the bytes 0x82 0xA0 become 0x82A0, the form
            // the legacy lists are matched against.
            codes.push_back(uint16_t(text[i] << 8 | text[i + 1]));
            ++i;
        } else {
            codes.push_back(text[i]);
        }
    }
    return codes;
}

std::string TextBreakRules::codesToLegacyBytes(const uint16_t* codes, int32_t start, int32_t count)
{
    // Each code can yield two bytes, so a count with this bit set could need 0x80000000 bytes or
    // more, beyond a signed 32-bit size. The bit is also set in small negative counts, so -1 fails
    // here although legacyBytesToCodes accepts it.
    if (count & 0x40000000)
        TVgc::GCHeap::failTooLarge();
    std::string bytes;
    for (int32_t i = start; i < start + count; ++i) {
        // Codes from 256 up give two bytes, high one first, and smaller ones a single byte, which
        // reverses the packing above.
        if (codes[i] >= 256)
            bytes += char(codes[i] >> 8);
        bytes += char(codes[i] & 0xff);
    }
    return bytes;
}

} // namespace coreplayer
