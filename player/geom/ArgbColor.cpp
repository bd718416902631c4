/*
 * Does per-channel arithmetic on packed colours in integers, splitting each colour into bytes and
 * packing the results again.
 */
#include "player/geom/ArgbColor.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "player/geom/FixedPoint.h"

namespace coreplayer {

namespace {

uint32_t channel(uint32_t colour, int shift)
{
    return (colour >> shift) & 0xff;
}

// Divides c * k by 255 without a division. For c = 255 and k = 128, p is 32640, q is 32640 + 127 =
// 32767, and the result is 128.
uint32_t scaledChannel(uint32_t c, uint32_t k)
{
    const uint32_t p = c * k;
    const uint32_t q = p + ((p + 127) >> 8);
    return (q + 128) >> 8;
}

} // namespace

uint32_t premultiplyArgb(uint32_t colour, uint32_t k)
{
    k &= 0xff;
    if (k == 0)
        return 0;
    if (k == 255)
        return colour;
    return scaledChannel(channel(colour, 24), k) << 24 | scaledChannel(channel(colour, 16), k) << 16
           | scaledChannel(channel(colour, 8), k) << 8 | scaledChannel(channel(colour, 0), k);
}

const uint32_t* reciprocalAlphaTable()
{
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        // 65280 is 255 * 256, so an entry is 255 / i in 8.8: entry 128 is 510, and a channel of 64
        // under that alpha comes back as 127.
        for (uint32_t i = 1; i < 256; ++i)
            t[i] = 65280 / i;
        return t;
    }();
    return table.data();
}

uint32_t unpremultiplyArgb(uint32_t colour)
{
    if (colour == 0)
        return 0;
    const uint32_t alpha = colour >> 24;
    if (alpha == 255)
        return colour;
    const uint32_t reciprocal = reciprocalAlphaTable()[alpha];
    // A channel above its alpha (no valid premultiplied colour has one) stays
    // within its own byte.
    auto straight = [reciprocal](uint32_t c) { return std::min<uint32_t>((c * reciprocal + 127) >> 8, 255); };
    return alpha << 24 | straight(channel(colour, 16)) << 16 | straight(channel(colour, 8)) << 8
           | straight(channel(colour, 0));
}

uint32_t interpolateRgba(uint32_t c0, uint32_t c1, int32_t ratio)
{
    if (ratio <= 0)
        return c0;
    if (ratio >= 0x10000)
        return c1;
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const auto from = static_cast<int32_t>(channel(c0, shift));
        const auto to = static_cast<int32_t>(channel(c1, shift));
        // The difference is signed so a channel can fall: from 255 to 0 at ratio 0x8000 it moves
        // by -127 to 128.
        result |= (static_cast<uint32_t>(from + fixedMul(ratio, to - from)) & 0xff) << shift;
    }
    return result;
}

void interpolateWords(const uint16_t w0[4], const uint16_t w1[4], int32_t ratio, uint16_t out[4])
{
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<uint16_t>(w0[i] + fixedMul(ratio, w1[i] - w0[i]));
}

double degreesToRadians(double degrees)
{
    // fmod keeps the sign, so -450 degrees becomes -90 before the conversion.
    return std::fmod(degrees, 360.0) * 3.141592653589793 / 180.0;
}

} // namespace coreplayer
