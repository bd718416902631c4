#pragma once

// URL-encoded text (names and values of "a=1&b=2" variables) decoded one
// unit at a time, so that a caller can stop at a raw '=' or '&' while an
// escaped one stays data.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace coreplayer {

// Appends the unit at position to out and answers the position after it.
// '+' is a space; "%XX" is its byte, except an escaped zero byte from SWF
// version 9 on, which keeps its three characters; a malformed escape is
// dropped. From SWF version 6 on, without the code-page setting, a UTF-8
// sequence is copied whole.
size_t decodeUrlUnit(std::string_view text, size_t position, std::string& out, int32_t swfVersion, bool useCodePage);

} // namespace coreplayer
