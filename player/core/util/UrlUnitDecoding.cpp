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

size_t decodeEscape(std::string_view text, size_t position, std::string& out, int32_t swfVersion)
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
    if (byte == 0 && swfVersion > 8)
        out.append(text.substr(position, 3));
    else
        out.push_back(char(byte));
    return position + 3;
}

} // namespace

size_t decodeUrlUnit(std::string_view text, size_t position, std::string& out, int32_t swfVersion, bool useCodePage)
{
    const uint8_t c = uint8_t(text[position]);
    if (swfVersion >= 6 && !useCodePage) {
        const int32_t sequence = utf8SequenceLength(c);
        if (sequence != 1) {
            const size_t end = std::min(text.size(), position + size_t(sequence));
            out.append(text.substr(position, end - position));
            return end;
        }
    }
    if (c == '%')
        return decodeEscape(text, position, out, swfVersion);
    out.push_back(c == '+' ? ' ' : char(c));
    return position + 1;
}

} // namespace coreplayer
