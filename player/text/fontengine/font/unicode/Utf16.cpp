/*
 * Decodes UTF-16 one code point per call, moving the caller's position forward each time except at
 * the end, so a loop over malformed text still finishes.
 */
#include "player/text/fontengine/font/unicode/Utf16.h"

namespace fontengine {

namespace {

bool isHigh(uint16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLow(uint16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

} // namespace

int32_t decodeUtf16(const uint16_t* units, int32_t* position, int32_t count)
{
    int32_t at = *position;
    if (at >= count)
        return kUtf16End;
    uint16_t unit = units[at];
    if (!isHigh(unit) && !isLow(unit)) {
        *position = at + 1;
        return unit;
    }
    if (isHigh(unit) && at + 1 < count && isLow(units[at + 1])) {
        *position = at + 2;
        // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
        return 0x10000 + ((unit - 0xD800) << 10) + (units[at + 1] - 0xDC00);
    }
    ++at;
    while (at < count && isLow(units[at]))
        ++at;
    *position = at;
    return kUtf16Malformed;
}

} // namespace fontengine
