#pragma once

// URL-encoded text (names and values of "a=1&b=2" variables) decoded one
// unit at a time, so that a caller can stop at a raw '=' or '&' while an
// escaped one stays data.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace coreplayer {

struct UrlUnitRules {
    int32_t swfVersion = 0;
    // Escaped bytes are the system code page's, and from SWF version 6 on a
    // raw UTF-8 sequence is read byte by byte like older content.
    bool useCodePage = false;
    // An escaped zero byte keeps its three characters at any version (from
    // SWF version 9 on it always does).
    bool zeroByte = false;
    // '+' stays a plus, and the escapes of '%', '&', '+' and '=' stay
    // escaped, so the text can be split again later.
    bool keepSeparators = false;
    // A run of escapes is taken as one byte string, so that the bytes of an
    // escaped UTF-8 sequence arrive together.
    bool gatherBytes = false;
};

// Appends the unit at position to out and answers the position after it.
// '+' is a space; "%XX" is its byte; a malformed escape is dropped. From SWF
// version 6 on, without the code-page setting, a UTF-8 sequence is copied
// whole.
size_t decodeUrlUnit(std::string_view text, size_t position, std::string& out, const UrlUnitRules& rules);

// Splits "name=value&name=value" into decoded pairs, in order: a name runs
// to a raw '=' (consumed), '&' or the end; a value to a raw '&' (consumed)
// or the end; with stopAtHash a raw '#' ends the text. Every pair is given,
// empty names and values included.
void decodeUrlPairs(std::string_view text, const UrlUnitRules& rules, bool stopAtHash,
                    const std::function<void(const std::string& name, const std::string& value)>& pair);

} // namespace coreplayer
