#pragma once

// The player's conversions between UTF-8, UTF-16 and the other encodings it
// meets, with the UTF-16 helpers that go with them. Every allocating
// converter answers memory of the system allocator (free with
// TVgc::systemFree).
//
// Encoding ids: 0 UTF-8, 1 UTF-16 big-endian, 2 UTF-16 in machine order,
// 3 to 5 single-byte code pages, 6 the system code page.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace TVgc {
class GC;
}

namespace coreplayer {

enum TextEncoding : int32_t {
    kEncodingUtf8 = 0,
    kEncodingUtf16BigEndian = 1,
    kEncodingUtf16 = 2,
    kEncodingLatin1 = 3,
    kEncodingMacRoman = 4,
    kEncodingWindowsLatin1 = 5,
    kEncodingSystem = 6,
};

// 1 below 0xC0, then 2 to 6 by the lead byte's high bits.
int32_t utf8SequenceLength(uint8_t lead);

// Lenient UTF-8 to UTF-16 for text: continuation bytes are not checked, a
// stray one decodes to its own value, bad values become U+FFFD, a truncated
// last sequence ends the text with a 0 unit that the count includes. An
// output too small is emptied and 0 answered. A null out counts the units
// needed (0 for a truncated last sequence).
int32_t decodeUtf8(const uint8_t* bytes, int32_t byteCount, char16_t* out, int32_t outCapacity);
// A new NUL-terminated copy; null when a non-empty text decodes to nothing.
char16_t* utf8ToUtf16(const char* text);

// Strict UTF-8 for paths and names: overlong forms, stray or missing
// continuation bytes, surrogates and values above U+10FFFF are refused.
bool isStrictUtf8(const uint8_t* bytes, size_t byteCount);
// Decodes strictly, writing U+FFFD for every refused byte; out needs
// byteCount units. Answers the units written.
int32_t decodeUtf8Strict(const uint8_t* bytes, int32_t byteCount, char16_t* out);

// One UTF-8 sequence ending before end: the byte count, 0 when it does not
// fit. A high surrogate followed by a low one makes 4 bytes (both consumed).
int32_t encodeUtf8Char(char16_t unit, char16_t nextUnit, uint8_t* dst, const uint8_t* end);
// UTF-16 to UTF-8 (no NUL written); a null out counts 1 to 3 bytes per unit.
// An output too small is emptied and 0 answered.
int32_t encodeUtf16(const char16_t* units, int32_t count, uint8_t* out, int32_t outLength);
// A new NUL-terminated copy; a null or empty text gives a new "".
char* utf16ToUtf8(const char16_t* units, bool bigEndian);
// UTF-16 bytes in the given order as units; a trailing odd byte is no unit
// and is dropped.
std::u16string utf16UnitsOfBytes(std::string_view bytes, bool bigEndian);
// The same bytes as UTF-8 text.
std::string utf16BytesToUtf8(std::string_view bytes, bool bigEndian);

// 1 for FE FF, 2 for FF FE, 0 for EF BB BF, else 6.
int32_t detectByteOrderMark(const char* text);
// A new narrow copy of text in the given encoding (UTF-16 for 1 and 2).
char* convertToNarrow(const void* text, int32_t encoding, bool flag);
// A narrow text ready to be read as UTF-8 for a movie of the version.
char* narrowForVersion(const char* text, int32_t swfVersion, bool flag);
bool isAsciiText(const char* text);

int32_t utf16Length(const char16_t* units);
void utf16Copy(char16_t* dst, const char16_t* src);
int32_t compareUtf16(const char16_t* a, const char16_t* b);
int32_t compareUtf16N(const char16_t* a, const char16_t* b, int32_t n);
int32_t compareUtf16NoCaseN(const char16_t* a, const char16_t* b, int32_t n);
void toUpperUtf16(char16_t* units);
void toLowerUtf16(char16_t* units);

// Windows-1252 and Mac Roman from the player's own tables. Windows-1252's
// five undefined bytes (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the C1
// controls of the same value.
char16_t windowsLatin1ToUnit(uint8_t byte);
char16_t macRomanToUnit(uint8_t byte);
// The code page's byte for the unit; false when the code page lacks it.
bool unitToWindowsLatin1(char16_t unit, uint8_t& byte);
bool unitToMacRoman(char16_t unit, uint8_t& byte);
// Windows-1252 to UTF-8 (no NUL written); out holds 3 bytes per input
// byte. Answers the bytes written.
size_t windowsLatin1ToUtf8(const uint8_t* bytes, size_t length, uint8_t* out);
// UTF-8 to Windows-1252 the way old content expects: bytes below 0xC1 are
// copied, a two-byte sequence led by 0xC1 to 0xC3 keeps the low 8 bits of
// its value, and a longer one is looked up among Windows-1252's characters
// at 0x80 to 0x9F; a character Windows-1252 lacks becomes '?' and costs its
// sequence, never more than the input holds. out holds length bytes.
// Answers the bytes written.
size_t utf8ToWindowsLatin1(const uint8_t* bytes, size_t length, uint8_t* out);

// 1200 and 1201 (UTF-16 little- and big-endian).
bool isUtf16CodePage(int32_t codePage);
// For 1201 the bytes of every unit are swapped.
char16_t* copyUtf16ForCodePage(const char16_t* units, int32_t codePage);
// Collector memory for a header and count units (the header holds the first).
void* allocateCollectorUnits(size_t header, TVgc::GC* gc, int64_t count);

} // namespace coreplayer
