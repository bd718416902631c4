/*
 * Converts text between Unicode and single-byte code pages, with two ways of choosing the table.
 * The wide functions take a Windows code page number and use the player's tables first, then the
 * device's converter, then UTF-8 as a last resort. The others take a kind and a flag, which
 * readsAsWindowsLatin1 reduces to a choice between two tables. The encoders differ on characters
 * the table lacks: encodeByTable puts a question mark, utf8ToMacRoman gives up the whole text.
 */
#include "platform/ios/system/PlatformEncodings.h"

#include <algorithm>

#include "host/codepage/CodePage.h"
#include "player/core/util/CharsetRegistry.h"
#include "player/core/util/TextEncodings.h"

namespace vyr {

namespace {

constexpr int32_t kLatin1Kind = 3;
constexpr int32_t kWindowsLatin1Kind = 5;
constexpr int32_t kSystemKind = 6;
constexpr int32_t kFirstKind = 3;
constexpr int32_t kLastKind = 6;
constexpr char kMissing = '?';

using UnitToByte = bool (*)(char16_t unit, uint8_t& byte);
using ByteToUnit = char16_t (*)(uint8_t byte);

bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Kind 4 with flag 0 is Mac Roman; kind 4 with flag 1 is Windows-1252.
bool readsAsWindowsLatin1(int32_t kind, int32_t flag)
{
    return (flag & 1) || kind == kLatin1Kind || kind == kWindowsLatin1Kind;
}

bool isAscii(std::string_view bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char byte) { return (uint8_t(byte) & 0x80) == 0; });
}

// A pair of surrogates is one character: one '?' when the table lacks it.
std::string encodeByTable(std::u16string_view text, UnitToByte toByte)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        uint8_t byte = 0;
        if (toByte(text[i], byte)) {
            out += char(byte);
            continue;
        }
        out += kMissing;
        // Skips the second half of a pair, so the units 0061 D83D DE00 become "a?". A surrogate
        // without its partner also gives one '?'.
        if (isHighSurrogate(text[i]) && i + 1 < text.size() && isLowSurrogate(text[i + 1]))
            ++i;
    }
    return out;
}

std::u16string decodeByTable(std::string_view bytes, ByteToUnit toUnit)
{
    std::u16string out(bytes.size(), u'\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        out[i] = toUnit(uint8_t(bytes[i]));
    return out;
}

// Three bytes a unit is the worst case: a single unit needs at most three, and a surrogate pair
// takes four for its two units. The surplus is cut off afterwards.
std::string utf8Of(std::u16string_view text)
{
    if (text.empty())
        return "";
    std::string out(text.size() * 3, '\0');
    const int32_t written = coreplayer::encodeUtf16(text.data(), int32_t(text.size()),
                                                    reinterpret_cast<uint8_t*>(out.data()), int32_t(out.size()));
    out.resize(size_t(written));
    return out;
}

// UTF-8 never yields more UTF-16 units than it has bytes, so the byte count is room enough.
std::u16string utf16OfLenient(std::string_view utf8)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(utf8.data());
    std::u16string out(utf8.size(), u'\0');
    const int32_t units = coreplayer::decodeUtf8(bytes, int32_t(utf8.size()), out.data(), int32_t(out.size()));
    out.resize(size_t(units));
    return out;
}

// No byte order mark is written. U+20AC becomes AC 20 in little-endian and 20 AC in big-endian
// order.
std::string bytesOfUnits(std::u16string_view text, bool bigEndian)
{
    std::string out(text.size() * 2, '\0');
    for (size_t i = 0; i < text.size(); ++i) {
        out[2 * i + (bigEndian ? 1 : 0)] = char(text[i] & 0xFF);
        out[2 * i + (bigEndian ? 0 : 1)] = char(text[i] >> 8);
    }
    return out;
}

bool readsAsMacRoman(int32_t codePage)
{
    return codePage == PlatformEncodings::kMacRoman || !host::knowsWindowsCodePage(codePage);
}

// All or nothing: malformed UTF-8 or a single character missing from Mac Roman empties the result,
// so a caller cannot tell failure from empty input.
std::string utf8ToMacRoman(std::string_view utf8)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(utf8.data());
    if (!coreplayer::isStrictUtf8(bytes, utf8.size()))
        return "";
    std::u16string units(utf8.size(), u'\0');
    units.resize(size_t(coreplayer::decodeUtf8Strict(bytes, int32_t(utf8.size()), units.data())));
    std::string out(units.size(), '\0');
    for (size_t i = 0; i < units.size(); ++i) {
        uint8_t byte = 0;
        if (!coreplayer::unitToMacRoman(units[i], byte))
            return "";
        out[i] = char(byte);
    }
    return out;
}

} // namespace

// The order matters: the UTF-16 numbers and 1252 are settled before readsAsMacRoman, which claims
// 10000 and every number the device does not know. Only what remains reaches the device's
// converter.
std::string PlatformEncodings::wideToCodePage(std::u16string_view text, int32_t codePage)
{
    if (codePage == kUtf16LittleEndian || codePage == kUtf16BigEndian)
        return bytesOfUnits(text, codePage == kUtf16BigEndian);
    if (codePage == kWindowsLatin1)
        return encodeByTable(text, coreplayer::unitToWindowsLatin1);
    if (readsAsMacRoman(codePage))
        return encodeByTable(text, coreplayer::unitToMacRoman);
    std::optional<std::string> converted = host::utf16ToWindowsCodePageLossy(codePage, text.data(), text.size());
    return converted ? *converted : utf8Of(text);
}

std::u16string PlatformEncodings::codePageToWide(std::string_view bytes, int32_t codePage)
{
    if (codePage == kUtf16LittleEndian || codePage == kUtf16BigEndian)
        return coreplayer::utf16UnitsOfBytes(bytes, codePage == kUtf16BigEndian);
    if (codePage == kWindowsLatin1)
        return decodeByTable(bytes, coreplayer::windowsLatin1ToUnit);
    if (readsAsMacRoman(codePage))
        return decodeByTable(bytes, coreplayer::macRomanToUnit);
    std::u16string decoded = host::windowsCodePageToUtf16(codePage, bytes.data(), bytes.size());
    // The device's decoder reports failure only as an empty result, so empty output for non-empty
    // input is what leads to the UTF-8 reading.
    if (decoded.empty() && !bytes.empty())
        return utf16OfLenient(bytes);
    return decoded;
}

// A null registry also gives Mac Roman, as nothing then confirms that the player supports the
// system's page.
int32_t PlatformEncodings::systemCodePage(const coreplayer::CharsetRegistry* supported)
{
    const int32_t codePage = host::systemWindowsCodePage();
    if (codePage == 0 || !supported || !supported->nameOf(codePage))
        return kMacRoman;
    return codePage;
}

std::string PlatformEncodings::utf8ToCodePage(std::string_view utf8, int32_t kind, int32_t flag)
{
    if (!readsAsWindowsLatin1(kind, flag))
        return utf8ToMacRoman(utf8);
    // The converter is given no output size, so the buffer must hold its longest result: one byte
    // for each input byte.
    std::string out(utf8.size(), '\0');
    out.resize(coreplayer::utf8ToWindowsLatin1(reinterpret_cast<const uint8_t*>(utf8.data()), utf8.size(),
                                               reinterpret_cast<uint8_t*>(out.data())));
    return out;
}

// Each byte maps to one unit, so positions in the input and the output correspond.
std::u16string PlatformEncodings::codePageToUtf16(std::string_view bytes, int32_t kind, int32_t flag)
{
    return decodeByTable(bytes, readsAsWindowsLatin1(kind, flag) ? coreplayer::windowsLatin1ToUnit
                                                                 : coreplayer::macRomanToUnit);
}

std::string PlatformEncodings::codePageToUtf8(std::string_view bytes, int32_t kind, int32_t flag)
{
    if (isAscii(bytes))
        return std::string(bytes);
    return utf8Of(codePageToUtf16(bytes, kind, flag));
}

// Kind 3 goes straight from Windows-1252 to UTF-8, whatever the flag. Kinds 4 to 6 go by way of
// UTF-16, where bit 0 of the flag can still turn 4 or 6 into Windows-1252.
std::string PlatformEncodings::convertToUtf8(std::string_view bytes, int32_t kind, int32_t flag)
{
    if (kind == kLatin1Kind) {
        // A byte can grow to three: 0x80, the euro sign, becomes E2 82 AC.
        std::string out(bytes.size() * 3, '\0');
        out.resize(coreplayer::windowsLatin1ToUtf8(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                                   reinterpret_cast<uint8_t*>(out.data())));
        return out;
    }
    if (kind < kFirstKind || kind > kLastKind)
        return "";
    return codePageToUtf8(bytes, kind, flag);
}

// The system here is kind 6, Mac Roman unless the flag says otherwise; systemCodePage is not
// asked. A non-ASCII text with a character outside Mac Roman therefore comes back empty.
std::string PlatformEncodings::utf8ToSystemCodePage(const char* utf8, int32_t flag)
{
    if (!utf8)
        return "";
    const std::string_view text(utf8);
    if (isAscii(text))
        return std::string(text);
    return utf8ToCodePage(text, kSystemKind, flag);
}

// Changes its argument: an empty string becomes nullopt, so afterwards the optional is set exactly
// when the result is true.
bool PlatformEncodings::isNonEmptyPlatformString(std::optional<std::string>& text)
{
    if (!text)
        return false;
    if (!text->empty())
        return true;
    text.reset();
    return false;
}

} // namespace vyr
