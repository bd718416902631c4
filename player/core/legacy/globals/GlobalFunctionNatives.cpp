/*
 * Runs the global text and number functions on byte strings. dispatch converts the first argument
 * to UTF-8, applies one rule and turns the outcome back into a script value under the content's
 * version. unescape and parseInt keep no state and never see the player, so dispatch decides the
 * version, the code page choice and whether a radix was given, and passes them in. A call without
 * arguments, or with an index that has no case, leaves the result untouched.
 */
#include "player/core/legacy/globals/GlobalFunctionNatives.h"

#include <limits>

#include "host/codepage/CodePage.h"
#include "player/core/legacy/LegacyConversions.h"
#include "player/core/legacy/NativeCallInfo.h"
#include "player/core/legacy/ScriptValueText.h"
#include "player/core/legacy/xml/XmlTextEscaping.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/util/CStrings.h"
#include "player/core/util/StringRep16.h"
#include "player/core/util/TextEncodings.h"
#include "player/core/util/ZephylString.h"
#include "player/core/util/ZephylString16.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Whether text, after one optional sign, begins with "0x" or "0X".
bool hasHexPrefix(const std::string& text)
{
    const size_t at = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
    return text.size() >= at + 2 && text[at] == '0' && (text[at + 1] == 'x' || text[at + 1] == 'X');
}

// Whether text is one optional sign, a '0' and then nothing but octal digits. "017" and "-017"
// qualify, while "019" fails at the 9 and is read as decimal. A lone "0" qualifies too, which
// gives zero in either base.
bool isOctalText(const std::string& text)
{
    const size_t at = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
    if (text.size() <= at || text[at] != '0')
        return false;
    for (size_t i = at; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '7')
            return false;
    return true;
}

// Reads the first argument unconditionally, so the caller must have checked the argument count, as
// dispatch does.
std::string textOf(const NativeCallInfo& call)
{
    char* copy = ScriptAtom::fromString(valueText(*call.player, call.args[0])).toUtf8Copy();
    std::string out = copy ? copy : "";
    TVgc::systemFree(copy);
    return out;
}

int32_t versionOf(const NativeCallInfo& call)
{
    return call.player->currentSwfVersion();
}

} // namespace

std::string GlobalFunctionNatives::unescape(const std::string& bytes, int32_t swfVersion, bool keepSequences)
{
    std::string out;
    const size_t n = bytes.size();
    for (size_t i = 0; i < n;) {
        const uint8_t b = uint8_t(bytes[i]);
        // A lead byte copies its whole UTF-8 sequence unchanged. If the text ends inside the
        // sequence, the append is capped at the bytes left, and the index may pass the end, which
        // stops the loop.
        if (keepSequences && b >= 0xc0) {
            const size_t length = size_t(utf8SequenceLength(b));
            out.append(bytes, i, std::min(length, n - i));
            i += length;
        } else if (b == '+') {
            out += ' ';
            ++i;
        } else if (b != '%') {
            out += char(b);
            ++i;
        } else if (i + 1 >= n) {
            // A '%' at the very end is dropped.
            ++i;
        } else if (hexDigitValue(uint8_t(bytes[i + 1])) < 0) {
            // A bad first digit takes the '%' and that one character with it, so "%zz41" gives
            // "z41".
            i += 2;
        } else if (i + 2 >= n || hexDigitValue(uint8_t(bytes[i + 2])) < 0) {
            // A bad or absent second digit drops all three places, so "%4zA" gives "A". The cap
            // keeps "%4" at the end from moving past it.
            i = std::min(i + 3, n);
        } else {
            const int32_t value = hexDigitValue(uint8_t(bytes[i + 1])) * 16 + hexDigitValue(uint8_t(bytes[i + 2]));
            // From version 9 "%00" stays as its three characters. In older content it becomes a
            // zero byte, and as dispatch passes the result on as a C string, "a%00b" ends after
            // "a".
            if (value == 0 && swfVersion >= 9)
                out.append(bytes, i, 3);
            else
                out += char(value);
            i += 3;
        }
    }
    return out;
}

double GlobalFunctionNatives::parseInt(const std::string& text, int32_t radix, bool hasRadix)
{
    size_t at = 0;
    // The digits start at the text's third character even after a sign,
    // so "-0x1A" reads from its "x".
    if (hasHexPrefix(text)) {
        // The prefix is skipped even when a radix was given, but only a missing radix becomes 16.
        // So "0x1F" alone is read as "1F" in base 16, which is 31.
        at = 2;
        if (!hasRadix)
            radix = 16;
    } else if (!hasRadix) {
        radix = isOctalText(text) ? 8 : 10;
    }
    return LegacyConversions::parseIntRadix(text.c_str() + at, radix);
}

void GlobalFunctionNatives::dispatch(NativeCallInfo* call)
{
    if (call->argc < 1)
        return;
    CorePlayer& player = *call->player;
    const int32_t version = versionOf(*call);
    switch (call->methodIndex) {
    case kEscape: {
        ZephylString escaped;
        escaped.appendUrlEncoded(textOf(*call).c_str(), version, false, player.versions().useCodePage);
        call->result = ScriptAtom::fromUtf8(player, escaped.text() ? escaped.text() : "", version);
        break;
    }
    case kUnescape: {
        const bool codePage = version >= 6 && player.versions().useCodePage;
        // Sequences are kept whole only from version 6 and only without the code page. Code-page
        // bytes of 0xc0 and above are not UTF-8 lead bytes, so they must go through one at a time.
        std::string bytes = unescape(textOf(*call), version, version >= 6 && !codePage);
        if (codePage) {
            // The decoded bytes are in the system code page when it is a
            // multi-byte one, else in Windows Latin-1.
            char* converted = convertToNarrow(bytes.c_str(), kEncodingSystem, !host::systemCodePageIsMultiByte());
            bytes = converted;
            TVgc::systemFree(converted);
        }
        call->result = ScriptAtom::fromUtf8(player, bytes.c_str(), version);
        break;
    }
    case kParseInt: {
        const bool hasRadix = call->argc >= 2;
        const int32_t radix = hasRadix ? valueInteger(player, call->args[1]) : 0;
        call->result = ScriptAtom::fromDouble(player, parseInt(textOf(*call), radix, hasRadix));
        break;
    }
    case kParseFloat: {
        double x = 0;
        const bool read = LegacyConversions::parseDecimal(textOf(*call).c_str(), false, x);
        // x starts at 0, so the flag is what separates text that reads as zero from text with no
        // number, which gives NaN.
        call->result = ScriptAtom::fromDouble(player, read ? x : kNaN);
        break;
    }
    case kXmlEscape: call->result = ScriptAtom::fromString(escapeXmlText(player, valueText(player, call->args[0]))); break;
    default: break;
    }
}

} // namespace coreplayer
