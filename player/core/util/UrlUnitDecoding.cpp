#include "player/core/util/UrlUnitDecoding.h"

#include <algorithm>

#include "player/core/util/CStrings.h"
#include "player/core/util/TextEncodings.h"

namespace coreplayer {

namespace {

int32_t charAt(std::string_view text, size_t position)
{
    return position < text.size() ? uint8_t(text[position]) : 0;
}

bool isSeparatorByte(uint8_t byte)
{
    return byte == '%' || byte == '&' || byte == '+' || byte == '=';
}

// The byte of a whole "%XX" at position; false for a malformed one.
bool escapedByte(std::string_view text, size_t position, uint8_t& byte)
{
    return charAt(text, position) == '%' && parseHexPair(charAt(text, position + 1), charAt(text, position + 2), &byte) == 2;
}

// An escape that stays in the text as written.
bool keptEscaped(uint8_t byte, const UrlUnitRules& rules)
{
    return (byte == 0 && (rules.zeroByte || rules.swfVersion > 8)) || (rules.keepSeparators && isSeparatorByte(byte));
}

// The run of escapes from position, up to the first one that stays escaped
// or is malformed. The player's narrow text is UTF-8, so the run's bytes are
// its narrow form as they stand.
size_t appendEscapeRun(std::string_view text, size_t position, std::string& out, const UrlUnitRules& rules)
{
    uint8_t byte = 0;
    while (escapedByte(text, position, byte) && !keptEscaped(byte, rules)) {
        out.push_back(char(byte));
        position += 3;
    }
    return position;
}

size_t decodeEscape(std::string_view text, size_t position, std::string& out, const UrlUnitRules& rules)
{
    if (position + 1 >= text.size())
        return text.size();
    uint8_t byte = 0;
    const int32_t digits = parseHexPair(charAt(text, position + 1), charAt(text, position + 2), &byte);
    if (digits < 2) {
        // The character after the '%' goes with it, and the digit read too.
        const bool endsAfterFirst = position + 2 >= text.size();
        return std::min(text.size(), position + 2 + size_t(digits) - (endsAfterFirst ? 1 : 0));
    }
    if (keptEscaped(byte, rules)) {
        out.append(text.substr(position, 3));
        return position + 3;
    }
    if (rules.gatherBytes)
        return appendEscapeRun(text, position, out, rules);
    out.push_back(char(byte));
    return position + 3;
}

// Units decoded until a raw stop character, a raw '&' or the end; a
// consumed stop is taken with it.
size_t decodeUntil(std::string_view text, size_t position, char consumedStop, std::string& out,
                   const UrlUnitRules& rules)
{
    while (position < text.size() && text[position] != consumedStop && text[position] != '&')
        position = decodeUrlUnit(text, position, out, rules);
    if (position < text.size() && text[position] == consumedStop)
        ++position;
    return position;
}

} // namespace

size_t decodeUrlUnit(std::string_view text, size_t position, std::string& out, const UrlUnitRules& rules)
{
    const uint8_t c = uint8_t(text[position]);
    if (rules.swfVersion >= 6 && !rules.useCodePage) {
        const int32_t sequence = utf8SequenceLength(c);
        if (sequence != 1) {
            const size_t end = std::min(text.size(), position + size_t(sequence));
            out.append(text.substr(position, end - position));
            return end;
        }
    }
    if (c == '%')
        return decodeEscape(text, position, out, rules);
    out.push_back(c == '+' && !rules.keepSeparators ? ' ' : char(c));
    return position + 1;
}

void decodeUrlPairs(std::string_view text, const UrlUnitRules& rules, bool stopAtHash,
                    const std::function<void(const std::string& name, const std::string& value)>& pair)
{
    if (stopAtHash)
        text = text.substr(0, std::min(text.size(), text.find('#')));
    for (size_t position = 0; position < text.size();) {
        std::string name;
        std::string value;
        position = decodeUntil(text, position, '=', name, rules);
        position = decodeUntil(text, position, '&', value, rules);
        pair(name, value);
    }
}

} // namespace coreplayer
