/*
 * Folds an array of 32-bit words into one 32-bit value, three words to a round of mixing. A last
 * round runs for any length, even zero, and takes in the word count and the one or two words left
 * over.
 */
#include "player/text/glyph/Lookup2Hash.h"

namespace coreplayer {

namespace {

constexpr uint32_t kGoldenRatio = 0x9E3779B9;

void mix(uint32_t& a, uint32_t& b, uint32_t& c)
{
    a -= b; a -= c; a ^= c >> 13;
    b -= c; b -= a; b ^= a << 8;
    c -= a; c -= b; c ^= b >> 13;
    a -= b; a -= c; a ^= c >> 12;
    b -= c; b -= a; b ^= a << 16;
    c -= a; c -= b; c ^= b >> 5;
    a -= b; a -= c; a ^= c >> 3;
    b -= c; b -= a; b ^= a << 10;
    c -= a; c -= b; c ^= b >> 15;
}

} // namespace

uint32_t lookup2Words(const uint32_t* words, size_t count, uint32_t initial)
{
    uint32_t a = kGoldenRatio;
    uint32_t b = kGoldenRatio;
    uint32_t c = initial;
    size_t left = count;
    for (; left >= 3; left -= 3, words += 3) {
        a += words[0];
        b += words[1];
        c += words[2];
        mix(a, b, c);
    }
    // The count keeps {5} and {5, 0} apart: without it both would enter the last round in the same
    // state.
    c += uint32_t(count);
    if (left == 2)
        b += words[1];
    if (left >= 1)
        a += words[0];
    mix(a, b, c);
    return c;
}

} // namespace coreplayer
