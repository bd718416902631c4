#pragma once

// The device's code-page conversions, over glibc's iconv.
//
// Narrow encodings (the player's encoding ids): 3 Latin-1 whose bytes 0x80
// to 0x9F read as Windows-1252 (the five bytes Windows-1252 leaves undefined
// keep their own code point), 4 Mac Roman, 5 Windows Latin-1, 6 the system
// code page, or Windows Latin-1 when the flag is set. The system code page is
// the codeset of the environment's locale (UTF-8 when it names none).

#include <cstddef>
#include <optional>
#include <string>

namespace host {

// The UTF-8 form of a narrow text; a null or empty text, or another
// encoding, gives "". Plain ASCII is copied unchanged.
std::string codePageToUtf8(const char* text, int encoding, bool flag);
// UTF-8 text in the system code page; a character it cannot hold becomes '?'.
std::string utf8ToSystemCodePage(const char* text);
// Whether the byte leads a two-byte character of the system code page
// (Shift-JIS, Big5, the Korean and the simplified Chinese code pages).
bool isDoubleByteLead(unsigned char byte);
// Whether the system code page writes characters of more than one byte
// (UTF-8 or one of those double-byte code pages).
bool systemCodePageIsMultiByte();
// The name iconv knows the system code page by.
const char* systemCodePageName();
// For tests: the system code page is the named iconv codeset from now on;
// null brings back the environment's.
void setSystemCodePageName(const char* name);

// Windows code page numbers: 0 is the system code page, 1200 and 1201 are
// UTF-16 little- and big-endian, 65001 is UTF-8.

// The bytes as UTF-16; a byte sequence the code page does not define becomes
// U+FFFD. An unknown code page gives "".
std::u16string windowsCodePageToUtf16(int codePage, const char* bytes, size_t length);
// The units in the code page; false, with out cleared, when the code page is
// unknown or cannot hold one of the characters.
bool utf16ToWindowsCodePage(int codePage, const char16_t* units, size_t count, std::string& out);
// The units in the code page, '?' for each character it cannot hold;
// nothing when the code page is unknown.
std::optional<std::string> utf16ToWindowsCodePageLossy(int codePage, const char16_t* units, size_t count);
// Whether the device converts to and from the code page.
bool knowsWindowsCodePage(int codePage);
// The code page's number for a codeset name, 0 for a name without one.
int windowsCodePageOfName(const char* name);
// The system code page's number, 0 when it has none.
int systemWindowsCodePage();

} // namespace host
