/*
 * Moves text between script strings and code page bytes for the byte stream natives. A charset
 * name is first turned into a code page number, which readMultiByte and writeMultiByte then hand
 * to the host's converter. Reading goes through a temporary byte buffer and ends the text at a
 * NUL; writing falls back to raw UTF-16 units when the converter refuses.
 */
#include "player/core/vm/PlayerToplevel.h"

#include <string>

#include "host/codepage/CodePage.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/core/util/CharsetRegistry.h"
#include "player/core/util/TextEncodings.h"
#include "player/core/vm/PlayerVmCore.h"
#include "vm/builtins/bytes/DataInput.h"
#include "vm/builtins/bytes/DataOutput.h"
#include "vm/core/StringUtf16View.h"
#include "vm/core/StringUtf8View.h"

namespace coreplayer {

namespace {

razuvez::String* stringUpToNul(razuvez::VmCore* core, const std::u16string& units)
{
    // The units a, b, NUL, c give the two-unit string "ab"; without a NUL all units are kept.
    const size_t end = units.find(u'\0');
    const size_t count = end == std::u16string::npos ? units.size() : end;
    return core->newStringFromUtf16(units.data(), int32_t(count));
}

// What a conversion cannot write goes out as the string's own units, low
// byte first.
void writeUnits(razuvez::DataOutput& output, const char16_t* units, int32_t count)
{
    std::string bytes(size_t(count) * 2, '\0');
    for (int32_t i = 0; i < count; ++i) {
        // The order is fixed by the shifts, not by the machine: U+0141 goes out as 0x41, 0x01.
        bytes[2 * size_t(i)] = char(units[i] & 0xFF);
        bytes[2 * size_t(i) + 1] = char(units[i] >> 8);
    }
    if (count)
        output.write(bytes.data(), uint32_t(bytes.size()));
}

} // namespace

uint32_t PlayerToplevel::charsetToCodePage(razuvez::String* charSet)
{
    // A null name and a name the registry does not know (a negative answer) both end as 0, the
    // number decodeSystemCodePage passes to the converter.
    if (!charSet)
        return 0;
    razuvez::StringUtf8View name(charSet);
    const int32_t codePage = playerCore()->player()->globals()->charsetRegistry().codePageOf(name.c_str());
    return codePage < 0 ? 0 : uint32_t(codePage);
}

razuvez::String* PlayerToplevel::decodeSystemCodePage(const uint8_t* bytes, uint32_t length)
{
    // Null means that this player's version settings do not use the code page and nothing was
    // decoded. It is distinct from an empty string, which empty input may give.
    if (!playerCore()->player()->versions().useCodePage)
        return nullptr;
    const std::u16string units = host::windowsCodePageToUtf16(0, reinterpret_cast<const char*>(bytes), length);
    return core()->newStringFromUtf16(units.data(), int32_t(units.size()));
}

razuvez::String* PlayerToplevel::readMultiByte(uint32_t codePage, uint32_t length, razuvez::DataInput& input)
{
    // UTF-16 needs whole two-byte units, so an odd length is rounded down: 5 reads 4 bytes and
    // leaves the fifth in the input.
    const uint32_t count = isUtf16CodePage(int32_t(codePage)) ? length & ~1u : length;
    std::string bytes(count, '\0');
    if (count)
        input.read(bytes.data(), count);
    return stringUpToNul(core(), host::windowsCodePageToUtf16(int(codePage), bytes.data(), bytes.size()));
}

void PlayerToplevel::writeMultiByte(uint32_t codePage, razuvez::String* value, razuvez::DataOutput& output)
{
    razuvez::StringUtf16View units(value);
    std::string bytes;
    // On refusal the whole string goes out as units, and whatever the converter left in the buffer
    // is not written.
    if (!host::utf16ToWindowsCodePage(int(codePage), units.c_str(), size_t(units.length()), bytes)) {
        writeUnits(output, units.c_str(), units.length());
        return;
    }
    if (!bytes.empty())
        output.write(bytes.data(), uint32_t(bytes.size()));
}

} // namespace coreplayer
