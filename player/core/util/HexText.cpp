/*
 * Looks up each nibble in a digit table after reserving two characters a byte; the bytes 0x0a,
 * 0xff give "0aff".
 */
#include "player/core/util/HexText.h"

namespace coreplayer {

std::string lowerHex(const uint8_t* bytes, size_t count)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(count * 2);
    for (size_t index = 0; index < count; ++index) {
        text.push_back(kDigits[bytes[index] >> 4]);
        text.push_back(kDigits[bytes[index] & 0x0f]);
    }
    return text;
}

} // namespace coreplayer
