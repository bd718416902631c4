/*
 * Works on NUL-terminated text through plain pointers, and reports a missing match as null or -1.
 * Copies go through allocateText, which adds the byte for the NUL, and the narrow and UTF-16
 * decimal parsers share one template. Searches and prefix tests accept null and pass it on, so
 * calls can be chained, as skipSpacesThenStartsWithNoCase does. compareNoCase and compareNoCaseN
 * read their arguments at once, so their callers must rule out null first.
 */
#include "player/core/util/CStrings.h"

#include <cctype>
#include <cstring>

#include "player/core/util/AsciiCase.h"
#include "vm/core/StringUtf8View.h"
#include "vm/gc/GCHeap.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {

namespace {

uint8_t foldUp(char c)
{
    return toUpperAsciiByte(uint8_t(c));
}

uint8_t foldDown(char c)
{
    return toLowerAsciiByte(uint8_t(c));
}

char16_t foldUp16(char16_t c)
{
    // Units from 128 up skip the table: cut to a byte, U+0161 would become 0x61 and match 'a'.
    return c < 128 ? char16_t(toUpperAsciiByte(uint8_t(c))) : c;
}

char* allocateText(size_t length)
{
    if (length >= size_t(UINT32_MAX))
        TVgc::GCHeap::failTooLarge();
    return static_cast<char*>(TVgc::systemAlloc(length + 1, 0));
}

// Accumulates unsigned, so overflow wraps instead of being undefined: "4294967297" gives 1. "-12x"
// gives -12, while a leading space or '+' stops the loop at once and gives 0.
template <class Unit>
int32_t parseDecimal(const Unit* s)
{
    if (!s)
        return 0;
    bool negative = false;
    if (*s == '-') {
        negative = true;
        ++s;
    }
    uint32_t value = 0;
    for (; *s >= '0' && *s <= '9'; ++s)
        value = value * 10 + uint32_t(*s - '0');
    return int32_t(negative ? 0 - value : value);
}

} // namespace

char* duplicateCString(const char* s)
{
    return s ? duplicateBytes(s, int32_t(std::strlen(s))) : nullptr;
}

char* duplicateBytes(const char* p, int32_t n)
{
    if (!p)
        return nullptr;
    // A negative length would become a huge size_t in the calls below. The copy is by count, so
    // NULs inside the n bytes are kept.
    if (n < 0)
        TVgc::GCHeap::failTooLarge();
    char* copy = allocateText(size_t(n));
    std::memcpy(copy, p, size_t(n));
    copy[n] = 0;
    return copy;
}

char* duplicateVmString(razuvez::String* s)
{
    razuvez::StringUtf8View view(s);
    return duplicateBytes(view.c_str(), view.length());
}

char* concatCStrings(const char* a, const char* b)
{
    if (!a || !b)
        return nullptr;
    const size_t lengthA = std::strlen(a);
    const size_t lengthB = std::strlen(b);
    char* joined = allocateText(lengthA + lengthB);
    std::memcpy(joined, a, lengthA);
    // The extra byte brings b's NUL along, which ends the joined text.
    std::memcpy(joined + lengthA, b, lengthB + 1);
    return joined;
}

const char* findChar(const char* s, char c)
{
    return s ? std::strchr(s, c) : nullptr;
}

const char* findLastChar(const char* s, char c)
{
    return s && *s ? std::strrchr(s, c) : nullptr;
}

int32_t indexOfChar(const char* s, char c)
{
    // A c of 0 finds the terminator, so the answer is then the length: 3 for "abc".
    const char* found = findChar(s, c);
    return found ? int32_t(found - s) : -1;
}

const char* findSubstring(const char* s, const char* needle)
{
    if (!needle || !*needle)
        return s;
    return s ? std::strstr(s, needle) : nullptr;
}

const char* findSubstringNoCase(const char* s, const char* needle)
{
    if (!needle || !*needle || !s)
        return s;
    for (; *s; ++s) {
        // Tries the whole needle at each position, so the time can grow with the product of both
        // lengths.
        if (startsWithNoCase(s, needle))
            return s;
    }
    return nullptr;
}

const char* startsWith(const char* s, const char* prefix)
{
    if (!s || !prefix)
        return nullptr;
    for (; *prefix; ++s, ++prefix) {
        // If s ends first, its NUL differs from the prefix byte, so nothing past the end is read.
        // An empty prefix answers s itself.
        if (*s != *prefix)
            return nullptr;
    }
    return s;
}

const char* startsWithNoCase(const char* s, const char* prefix)
{
    if (!s || !prefix)
        return nullptr;
    for (; *prefix; ++s, ++prefix) {
        if (foldUp(*s) != foldUp(*prefix))
            return nullptr;
    }
    return s;
}

const char* skipSpaces(const char* s)
{
    if (!s)
        return nullptr;
    // isspace is undefined for negative values other than EOF, hence the cast for bytes from 0x80.
    while (*s && std::isspace(static_cast<unsigned char>(*s)))
        ++s;
    return s;
}

const char* skipSpacesThenStartsWithNoCase(const char* s, const char* prefix)
{
    return startsWithNoCase(skipSpaces(s), prefix);
}

const char* skipLeadingSlashes(const char* s)
{
    if (!s || *s != '/')
        return s;
    // At most two go: "///a" leaves "/a".
    return s[1] == '/' ? s + 2 : s + 1;
}

bool equalsNoCase(const char* a, const char* b)
{
    return a && b && compareNoCase(a, b) == 0;
}

bool equalsMaybeNoCase(const char* a, const char* b, bool caseSensitive)
{
    if (!a || !b)
        return false;
    return caseSensitive ? std::strcmp(a, b) == 0 : compareNoCase(a, b) == 0;
}

// Folding down decides where the characters between 'Z' and 'a' sort: "a_" against "aB" gives 0x5f
// - 0x62 = -3, so '_' comes before the letters. If the difference is 0 and a has ended, b has
// ended too.
int32_t compareNoCase(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        const int32_t difference = int32_t(foldDown(*a)) - int32_t(foldDown(*b));
        if (difference || !*a)
            return difference;
    }
}

int32_t compareNoCaseN(const char* a, const char* b, int32_t n)
{
    // Stops at a shared NUL even when n is larger; an n of 0 or less compares equal.
    for (int32_t i = 0; i < n; ++i) {
        const int32_t difference = int32_t(foldDown(a[i])) - int32_t(foldDown(b[i]));
        if (difference || !a[i])
            return difference;
    }
    return 0;
}

int32_t parseDecimalInt(const char* s)
{
    return parseDecimal(s);
}

const char16_t* startsWith16(const char16_t* s, const char* prefix)
{
    if (!s || !prefix)
        return nullptr;
    for (; *prefix; ++s, ++prefix) {
        // Through uint8_t a prefix byte from 0x80 stands for U+0080 to U+00FF; a signed char would
        // be sign-extended to 0xFF80 and up.
        if (*s != char16_t(uint8_t(*prefix)))
            return nullptr;
    }
    return s;
}

const char16_t* startsWithNoCase16(const char16_t* s, const char* prefix)
{
    if (!s || !prefix)
        return nullptr;
    for (; *prefix; ++s, ++prefix) {
        if (foldUp16(*s) != foldUp16(char16_t(uint8_t(*prefix))))
            return nullptr;
    }
    return s;
}

int32_t parseDecimalInt16(const char16_t* s)
{
    return parseDecimal(s);
}

char hexDigitChar(int32_t v)
{
    // The mask keeps the index in range for any v, negative ones included: -1 gives 'F'.
    return "0123456789ABCDEF"[v & 0xf];
}

int32_t hexDigitValue(int32_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

bool isHexDigit(int32_t c)
{
    return hexDigitValue(c) >= 0;
}

int32_t radixDigitValue(int32_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    return -1;
}

bool parseIntegerRadix(const char* text, int32_t radix, bool strict, int32_t& out)
{
    if (radix < 2 || radix > 36 || !text)
        return false;
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r')
        ++text;
    const bool negative = *text == '-';
    if (*text == '+' || *text == '-')
        ++text;
    uint32_t value = 0;
    int32_t digits = 0;
    // A digit at or above the radix ends the number like any other character. "19" in radix 8
    // reads as 1, or fails when strict; "0x1F" in radix 16 stops at the 'x' and reads as 0.
    for (int32_t digit; (digit = radixDigitValue(*text)) >= 0 && digit < radix; ++text, ++digits)
        value = value * uint32_t(radix) + uint32_t(digit);
    // A failure leaves out untouched. Trailing white space also fails a strict parse.
    if (digits == 0 || (strict && *text))
        return false;
    out = int32_t(negative ? 0u - value : value);
    return true;
}

int32_t parseHexPair(int32_t hi, int32_t lo, uint8_t* out)
{
    const int32_t high = hexDigitValue(hi);
    if (high < 0)
        return 0;
    const int32_t low = hexDigitValue(lo);
    if (low < 0)
        return 1;
    *out = uint8_t(high << 4 | low);
    return 2;
}

} // namespace coreplayer
