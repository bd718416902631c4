/*
 * Converts text between UTF-8, UTF-16 and code pages. The narrow encodings use 256-entry tables
 * built on first use and kept; the system code page and the Windows code page numbers go through
 * iconv, with a converter opened and closed within each call. The system code page is one shared,
 * replaceable object that the conversions, the lead-byte test and the number lookup consult, so
 * replacing it changes their later answers. The Windows conversions hold UTF-16 as little-endian
 * bytes on the way in or out of iconv.
 */
#include "host/codepage/CodePage.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <strings.h>

#include <cstdio>
#include <string>
#include <utility>

namespace host {

namespace {

// Lies above 0x10FFFF, the last Unicode point, so no real entry can equal it.
constexpr uint32_t kUndefined = 0xFFFFFFFF;

// Code points of the 256 bytes of a single-byte code page, kUndefined where
// the code page has none; asked of iconv once per code page.
struct ByteTable {
    uint32_t points[256];
};

ByteTable buildTable(const char* charset)
{
    ByteTable table;
    // The byte order is spelled out because plain "UTF-32" would make iconv write a byte order
    // mark before the first character.
    iconv_t converter = iconv_open("UTF-32LE", charset);
    for (int byte = 0; byte < 256; ++byte) {
        table.points[byte] = kUndefined;
        // The loop goes on without a converter so that the whole table is filled with kUndefined
        // and not left uninitialised.
        if (converter == iconv_t(-1))
            continue;
        char in = char(byte);
        uint32_t point = 0;
        char* inPointer = &in;
        size_t inLeft = 1;
        char* outPointer = reinterpret_cast<char*>(&point);
        size_t outLeft = sizeof point;
        // Back to the initial state, so that nothing left from one byte affects the next.
        iconv(converter, nullptr, nullptr, nullptr, nullptr);
        // The entry is taken only when all four bytes of the point were written; success alone
        // would not prove that.
        if (iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft) != size_t(-1) && outLeft == 0)
            table.points[byte] = point;
    }
    if (converter != iconv_t(-1))
        iconv_close(converter);
    return table;
}

const ByteTable& windowsLatin1()
{
    static const ByteTable table = buildTable("CP1252");
    return table;
}

// glibc's table keeps two entries of an older Mac Roman: the device reads
// 0xC6 as INCREMENT (not GREEK CAPITAL DELTA) and 0xF0 as the private-use
// point U+F8FF of the vendor's logo.
const ByteTable& macRoman()
{
    static const ByteTable table = [] {
        ByteTable entries = buildTable("MACINTOSH");
        entries.points[0xC6] = 0x2206;
        entries.points[0xF0] = 0xF8FF;
        return entries;
    }();
    return table;
}

// Latin-1 with the Windows-1252 characters in 0x80 to 0x9F.
const ByteTable& latin1()
{
    // Byte 0x80 becomes U+20AC as in Windows-1252, while 0xE9 stays U+00E9. A byte Windows-1252
    // lacks, such as 0x81, stays kUndefined here and gets its own value back through keepUndefined
    // in singleByteToUtf8.
    static const ByteTable table = [] {
        ByteTable entries;
        for (uint32_t byte = 0; byte < 256; ++byte) {
            const bool windowsRange = byte >= 0x80 && byte <= 0x9F;
            entries.points[byte] = windowsRange ? windowsLatin1().points[byte] : byte;
        }
        return entries;
    }();
    return table;
}

std::string readSystemCodePageName()
{
    // Reads the environment's locale into an object of its own, so the process's global locale is
    // not changed.
    locale_t environment = newlocale(LC_CTYPE_MASK, "", locale_t(0));
    if (environment == locale_t(0))
        return "UTF-8";
    // Copied before freelocale, as the returned pointer may not outlive the locale.
    std::string name = nl_langinfo_l(CODESET, environment);
    freelocale(environment);
    // glibc gives this codeset name for the plain "C" locale, so a process without a locale
    // setting gets UTF-8.
    const bool namesNone = name.empty() || name == "ANSI_X3.4-1968";
    return namesNone ? "UTF-8" : name;
}

// The family of double-byte code pages a codeset belongs to: 1 Japanese,
// 2 traditional Chinese, 3 Korean and simplified Chinese, 0 none.
int doubleByteFamilyOf(const char* name)
{
    for (const char* japanese : {"SHIFT_JIS", "SJIS", "CP932"}) {
        if (strcasecmp(name, japanese) == 0)
            return 1;
    }
    if (strcasecmp(name, "BIG5") == 0 || strcasecmp(name, "CP950") == 0)
        return 2;
    for (const char* other : {"EUC-KR", "CP949", "GBK", "GB2312", "CP936"}) {
        if (strcasecmp(name, other) == 0)
            return 3;
    }
    return 0;
}

struct SystemCodePage {
    explicit SystemCodePage(std::string codeset)
        : name(std::move(codeset)), doubleByteFamily(doubleByteFamilyOf(name.c_str()))
    {
    }

    // Must stay declared before doubleByteFamily: members are initialised in order of declaration,
    // and the family is worked out from this one.
    std::string name;
    int doubleByteFamily;
};

// The environment's, read once, unless a test named another.
SystemCodePage& systemCodePage()
{
    static SystemCodePage codePage(readSystemCodePageName());
    return codePage;
}

bool isUtf8Name(const char* name)
{
    return strcasecmp(name, "UTF-8") == 0 || strcasecmp(name, "UTF8") == 0;
}

bool isAscii(const char* text)
{
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        if (*p & 0x80)
            return false;
    }
    return true;
}

// Takes points up to 0xFFFF, as three bytes are the longest form written. U+20AC gives E0|2, 80|02
// and 80|2C, which is E2 82 AC.
void appendUtf8(uint32_t point, std::string& out)
{
    if (point < 0x80) {
        out += char(point);
    } else if (point < 0x800) {
        out += char(0xC0 | point >> 6);
        out += char(0x80 | (point & 0x3F));
    } else {
        out += char(0xE0 | point >> 12);
        out += char(0x80 | ((point >> 6) & 0x3F));
        out += char(0x80 | (point & 0x3F));
    }
}

// Every byte through the table; undefined bytes keep their own code point
// when keepUndefined is set, else they become U+FFFD.
std::string singleByteToUtf8(const char* text, const ByteTable& table, bool keepUndefined)
{
    std::string out;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        uint32_t point = table.points[*p];
        // Points above 0xFFFF count as undefined too, which keeps appendUtf8 within its range.
        if (point == kUndefined || point > 0xFFFF)
            point = keepUndefined ? *p : 0xFFFD;
        appendUtf8(point, out);
    }
    return out;
}

// Through iconv from one charset to another; a character that cannot be
// converted becomes '?' (a UTF-8 source skips its continuation bytes too).
std::string convertThroughIconv(const char* text, const char* to, const char* from)
{
    iconv_t converter = iconv_open(to, from);
    // With a charset iconv does not know, the text comes back unconverted.
    if (converter == iconv_t(-1))
        return text;
    std::string out;
    char* inPointer = const_cast<char*>(text);
    size_t inLeft = std::strlen(text);
    char chunk[256];
    while (inLeft > 0) {
        char* outPointer = chunk;
        size_t outLeft = sizeof chunk;
        const size_t result = iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft);
        out.append(chunk, size_t(outPointer - chunk));
        // E2BIG only means the chunk is full: its bytes are already in out, and the next turn goes
        // on with an empty one.
        if (result != size_t(-1) || errno == E2BIG)
            continue;
        // iconv stops at the first byte of the character it refused. For E2 82 AC the loop steps
        // over E2, then over 82 and AC as continuation bytes, so one character costs one '?'.
        out += '?';
        do {
            ++inPointer;
            --inLeft;
        } while (inLeft > 0 && (static_cast<unsigned char>(*inPointer) & 0xC0) == 0x80);
    }
    iconv_close(converter);
    return out;
}

// The code pages whose iconv names are not "CP" and the number.
struct NamedCodePage {
    int codePage;
    const char* name;
};

// Searched from the front in both directions, so the order matters where a name appears twice:
// "EUC-JP" gives 20932 and not 51932, "ISO-2022-JP" gives 50220.
constexpr NamedCodePage kNamedCodePages[] = {
    {1200, "UTF-16LE"},     {1201, "UTF-16BE"},     {12000, "UTF-32LE"},   {12001, "UTF-32BE"},
    {65000, "UTF-7"},       {65001, "UTF-8"},       {10000, "MACINTOSH"},  {10007, "MAC-CYRILLIC"},
    {20127, "ASCII"},       {20866, "KOI8-R"},      {21866, "KOI8-U"},     {20932, "EUC-JP"},
    {20936, "GB2312"},      {50220, "ISO-2022-JP"}, {50221, "ISO-2022-JP"}, {50222, "ISO-2022-JP"},
    {50225, "ISO-2022-KR"}, {51932, "EUC-JP"},      {51936, "GB2312"},     {51949, "EUC-KR"},
    {52936, "HZ"},          {54936, "GB18030"},
};

constexpr int kFirstIsoCodePage = 28591;
constexpr int kLastIsoCodePage = 28606;

// What iconv calls the code page; the name goes into the caller's buffer.
const char* iconvNameOf(int codePage, char (&buffer)[16])
{
    if (codePage == 0)
        return systemCodePageName();
    for (const NamedCodePage& named : kNamedCodePages) {
        if (named.codePage == codePage)
            return named.name;
    }
    // 28605 becomes "ISO-8859-15", from 28605 - 28591 + 1.
    if (codePage >= kFirstIsoCodePage && codePage <= kLastIsoCodePage)
        std::snprintf(buffer, sizeof buffer, "ISO-8859-%d", codePage - kFirstIsoCodePage + 1);
    else
        std::snprintf(buffer, sizeof buffer, "CP%d", codePage);
    return buffer;
}

iconv_t openWindowsCodePage(int codePage, bool toCodePage)
{
    char buffer[16];
    const char* name = iconvNameOf(codePage, buffer);
    // UTF-16LE is named with its byte order, so that no byte order mark is added to the output or
    // expected in the input.
    return toCodePage ? iconv_open(name, "UTF-16LE") : iconv_open("UTF-16LE", name);
}

// Runs the converter over the whole input into out; false at the first
// input it cannot convert, with in and inLeft at that input.
bool convertAll(iconv_t converter, char*& in, size_t& inLeft, std::string& out)
{
    char chunk[512];
    while (inLeft > 0) {
        char* outPointer = chunk;
        size_t outLeft = sizeof chunk;
        const size_t result = iconv(converter, &in, &inLeft, &outPointer, &outLeft);
        // What was converted before a failure is kept, so a caller can append its replacement
        // right where the character was refused.
        out.append(chunk, size_t(outPointer - chunk));
        if (result == size_t(-1) && errno != E2BIG)
            return false;
    }
    char* outPointer = chunk;
    size_t outLeft = sizeof chunk;
    // A null input makes iconv write what is still pending, such as the sequence that returns
    // ISO-2022-JP to ASCII. A failure here returns false with inLeft at 0.
    const size_t flushed = iconv(converter, nullptr, nullptr, &outPointer, &outLeft);
    out.append(chunk, size_t(outPointer - chunk));
    return flushed != size_t(-1);
}

std::u16string unitsOf(const std::string& littleEndian)
{
    // Bytes FD FF become the unit 0xFFFD. An odd last byte makes no unit and is dropped.
    std::u16string units(littleEndian.size() / 2, u'\0');
    for (size_t i = 0; i < units.size(); ++i)
        units[i] = char16_t(uint8_t(littleEndian[2 * i]) | uint8_t(littleEndian[2 * i + 1]) << 8);
    return units;
}

std::string littleEndianBytes(const char16_t* units, size_t count)
{
    std::string bytes(count * 2, '\0');
    for (size_t i = 0; i < count; ++i) {
        bytes[2 * i] = char(units[i] & 0xFF);
        bytes[2 * i + 1] = char(units[i] >> 8);
    }
    return bytes;
}

// The bytes a character takes in UTF-16LE input: a surrogate pair is one.
size_t utf16CharacterBytes(const char* in, size_t inLeft)
{
    // The high byte of a first surrogate is D8 to DB and of a second DC to DF, so masking with FC
    // leaves D8 and DC. U+1F600 is 3D D8 00 DE and gives 4; a surrogate without its partner gives
    // 2.
    const bool highSurrogate = inLeft >= 4 && (uint8_t(in[1]) & 0xFC) == 0xD8;
    return highSurrogate && (uint8_t(in[3]) & 0xFC) == 0xDC ? 4 : 2;
}

std::string systemToUtf8(const char* text)
{
    const char* name = systemCodePageName();
    return isUtf8Name(name) ? std::string(text) : convertThroughIconv(text, "UTF-8", name);
}

} // namespace

// The pointer goes into the shared object's string and must not be kept across
// setSystemCodePageName.
const char* systemCodePageName() { return systemCodePage().name.c_str(); }

void setSystemCodePageName(const char* name)
{
    // Null reads the environment again, so a locale variable changed since the first read takes
    // effect.
    systemCodePage() = SystemCodePage(name ? name : readSystemCodePageName());
}

bool isDoubleByteLead(unsigned char byte)
{
    // UTF-8 belongs to no family, so no byte is a lead under it, although
    // systemCodePageIsMultiByte answers true.
    switch (systemCodePage().doubleByteFamily) {
    case 1:
        return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    case 2:
        return byte >= 0xA1 && byte <= 0xF9;
    case 3:
        return byte >= 0xA1 && byte <= 0xFE;
    default:
        return false;
    }
}

bool systemCodePageIsMultiByte()
{
    const SystemCodePage& codePage = systemCodePage();
    return codePage.doubleByteFamily != 0 || isUtf8Name(codePage.name.c_str());
}

std::string codePageToUtf8(const char* text, int encoding, bool flag)
{
    if (!text || !*text || encoding < 3 || encoding > 6)
        return "";
    // Returns before a table has to be built or a converter opened.
    if (isAscii(text))
        return text;
    switch (encoding) {
    case 3:
        return singleByteToUtf8(text, latin1(), true);
    case 4:
        return singleByteToUtf8(text, macRoman(), false);
    case 5:
        return singleByteToUtf8(text, windowsLatin1(), false);
    default:
        return flag ? singleByteToUtf8(text, windowsLatin1(), false) : systemToUtf8(text);
    }
}

std::string utf8ToSystemCodePage(const char* text)
{
    if (!text)
        return "";
    const char* name = systemCodePageName();
    // With a UTF-8 system code page the bytes are passed on as they are, without a check that they
    // are valid.
    if (isUtf8Name(name) || isAscii(text))
        return text;
    return convertThroughIconv(text, name, "UTF-8");
}

std::u16string windowsCodePageToUtf16(int codePage, const char* bytes, size_t length)
{
    iconv_t converter = openWindowsCodePage(codePage, false);
    if (converter == iconv_t(-1))
        return u"";
    std::string out;
    char* in = const_cast<char*>(bytes);
    size_t inLeft = length;
    // Each failure leaves in at the refused byte, which the body steps over before going on. As
    // UTF-8, 41 FF 42 gives 'A', U+FFFD and 'B'.
    while (!convertAll(converter, in, inLeft, out)) {
        // An undefined sequence costs one byte, an unfinished one the rest.
        const size_t skipped = errno == EINVAL ? inLeft : 1;
        in += skipped;
        inLeft -= skipped;
        // U+FFFD with its low byte first, as out holds UTF-16LE bytes until unitsOf joins them.
        out += "\xFD\xFF";
        iconv(converter, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(converter);
    return unitsOf(out);
}

bool utf16ToWindowsCodePage(int codePage, const char16_t* units, size_t count, std::string& out)
{
    out.clear();
    iconv_t converter = openWindowsCodePage(codePage, true);
    if (converter == iconv_t(-1))
        return false;
    std::string littleEndian = littleEndianBytes(units, count);
    char* in = littleEndian.data();
    size_t inLeft = littleEndian.size();
    const bool converted = convertAll(converter, in, inLeft, out);
    iconv_close(converter);
    // convertAll may have put the characters before the refused one into out; a caller must not
    // get half a text.
    if (!converted)
        out.clear();
    return converted;
}

std::optional<std::string> utf16ToWindowsCodePageLossy(int codePage, const char16_t* units, size_t count)
{
    iconv_t converter = openWindowsCodePage(codePage, true);
    if (converter == iconv_t(-1))
        return std::nullopt;
    std::string littleEndian = littleEndianBytes(units, count);
    char* in = littleEndian.data();
    size_t inLeft = littleEndian.size();
    std::string out;
    // The test of inLeft ends the loop when only the final flush failed, as there is then no
    // character left to replace.
    while (!convertAll(converter, in, inLeft, out) && inLeft > 0) {
        // A surrogate pair is skipped whole, so it leaves one '?' and not two.
        const size_t skipped = std::min(utf16CharacterBytes(in, inLeft), inLeft);
        in += skipped;
        inLeft -= skipped;
        out += '?';
        iconv(converter, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(converter);
    return out;
}

bool knowsWindowsCodePage(int codePage)
{
    // Each direction is a converter of its own, and both must open.
    for (const bool toCodePage : {false, true}) {
        iconv_t converter = openWindowsCodePage(codePage, toCodePage);
        if (converter == iconv_t(-1))
            return false;
        iconv_close(converter);
    }
    return true;
}

int windowsCodePageOfName(const char* name)
{
    // Catches "UTF8" without the hyphen, which the table does not hold.
    if (isUtf8Name(name))
        return 65001;
    for (const NamedCodePage& named : kNamedCodePages) {
        if (strcasecmp(named.name, name) == 0)
            return named.codePage;
    }
    int number = 0;
    char tail = 0;
    // The %c catches anything after the number: "ISO-8859-15" fills one field and gives 28591 + 15
    // - 1 = 28605, while "ISO-8859-15x" fills two and is refused.
    if (std::sscanf(name, "ISO-8859-%d%c", &number, &tail) == 1 && number >= 1
        && number <= kLastIsoCodePage - kFirstIsoCodePage + 1)
        return kFirstIsoCodePage + number - 1;
    // sscanf compares the letters exactly, hence one try for each case; "CP1252" gives 1252.
    if ((std::sscanf(name, "CP%d%c", &number, &tail) == 1 || std::sscanf(name, "cp%d%c", &number, &tail) == 1)
        && number > 0)
        return number;
    return 0;
}

int systemWindowsCodePage() { return windowsCodePageOfName(systemCodePageName()); }

} // namespace host
