#pragma once

// The player's C-string library. Every copy comes from the system allocator
// and goes back with TVgc::systemFree. Comparisons "without case" fold ASCII
// letters only.

#include <cstdint>

namespace razuvez {
class String;
}

namespace coreplayer {

char* duplicateCString(const char* s);
// n bytes and a NUL; null for a null p.
char* duplicateBytes(const char* p, int32_t n);
char* duplicateVmString(razuvez::String* s);
// Null when either is null.
char* concatCStrings(const char* a, const char* b);

const char* findChar(const char* s, char c);
// Null for an empty string or when absent.
const char* findLastChar(const char* s, char c);
int32_t indexOfChar(const char* s, char c);
// A null or empty needle answers s.
const char* findSubstring(const char* s, const char* needle);
const char* findSubstringNoCase(const char* s, const char* needle);
// The position after the prefix, or null (also when either is null).
const char* startsWith(const char* s, const char* prefix);
const char* startsWithNoCase(const char* s, const char* prefix);
// White space in the C library's classes, through the locale for bytes from 0x80.
const char* skipSpaces(const char* s);
const char* skipSpacesThenStartsWithNoCase(const char* s, const char* prefix);
// Past one leading '/', or two when a second follows.
const char* skipLeadingSlashes(const char* s);

bool equalsNoCase(const char* a, const char* b);
bool equalsMaybeNoCase(const char* a, const char* b, bool caseSensitive);
// Difference of the first differing bytes after folding to lower case.
int32_t compareNoCase(const char* a, const char* b);
int32_t compareNoCaseN(const char* a, const char* b, int32_t n);
// Optional '-', then digits up to the first other byte; wraps in 32 bits.
int32_t parseDecimalInt(const char* s);

// The same on NUL-terminated UTF-16 text against a narrow prefix.
const char16_t* startsWith16(const char16_t* s, const char* prefix);
const char16_t* startsWithNoCase16(const char16_t* s, const char* prefix);
int32_t parseDecimalInt16(const char16_t* s);

// '0'-'9', 'A'-'F' for the low four bits.
char hexDigitChar(int32_t v);
int32_t hexDigitValue(int32_t c);
bool isHexDigit(int32_t c);
// 0-9 for the digits, 10-35 for the letters in either case, else -1.
int32_t radixDigitValue(int32_t c);
// Tab, line feed, carriage return and space, a sign, then digits below the
// radix (2 to 36), wrapping in 32 bits; at least one digit. A strict parse
// also fails on anything after the digits.
bool parseIntegerRadix(const char* text, int32_t radix, bool strict, int32_t& out);
// 0 when hi is no digit, 1 when only lo is none, else stores the byte and answers 2.
int32_t parseHexPair(int32_t hi, int32_t lo, uint8_t* out);

} // namespace coreplayer
