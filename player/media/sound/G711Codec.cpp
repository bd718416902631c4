/*
 * Converts samples to and from logarithmic one-byte codes with integer arithmetic alone. Each
 * encoder scales the magnitude down, finds its segment in a table of segment ends, and packs sign,
 * three segment bits and four step bits; the decoders rebuild a value near the middle of that
 * step.
 */
#include "player/media/sound/G711Codec.h"

#include <algorithm>

namespace coreplayer {

namespace {

constexpr int32_t kALawSegmentEnds[8] = {31, 63, 127, 255, 511, 1023, 2047, 4095};
constexpr int32_t kMuLawSegmentEnds[8] = {63, 127, 255, 511, 1023, 2047, 4095, 8191};
constexpr int32_t kMuLawBias = 33;
constexpr int32_t kMuLawClip = 8159;

// The first segment whose end reaches the value, or 8 when none does.
int32_t segmentOf(int32_t value, const int32_t (&ends)[8])
{
    int32_t segment = 0;
    while (segment < 8 && value > ends[segment])
        ++segment;
    return segment;
}

} // namespace

uint8_t linearToALaw(int32_t sample)
{
    // The mask carries the sign in its top bit and inverts alternate bits. Sample 1000 scales to
    // 125, lands in segment 2 with step 15, and 0x2f ^ 0xd5 gives 0xfa, which decodes to 1008.
    const int32_t mask = sample >= 0 ? 0xd5 : 0x55;
    int32_t value = sample >> 3;
    if (sample < 0)
        value = ~value;
    const int32_t segment = segmentOf(value, kALawSegmentEnds);
    if (segment >= 8)
        return static_cast<uint8_t>(0x7f ^ mask);
    const int32_t shift = segment < 2 ? 1 : segment;
    return static_cast<uint8_t>(((segment << 4) | ((value >> shift) & 0xf)) ^ mask);
}

int32_t aLawToLinear(uint8_t code)
{
    const int32_t bits = code ^ 0x55;
    int32_t value = (bits & 0xf) << 4;
    const int32_t segment = (bits >> 4) & 7;
    if (segment == 0)
        value += 8;
    else if (segment == 1)
        value += 0x108;
    else
        value = (value + 0x108) << (segment - 1);
    return (bits & 0x80) ? value : -value;
}

uint8_t linearToMuLaw(int32_t sample)
{
    const int32_t mask = sample >= 0 ? 0xff : 0x7f;
    int32_t value = sample >> 2;
    if (value < 0)
        value = -value;
    // The bias puts zero at 33, the lowest value of segment 0. The loudest input becomes 8159 + 33
    // = 8192, past the last segment end, and takes the segment 8 branch below.
    value = std::min(value, kMuLawClip) + kMuLawBias;
    const int32_t segment = segmentOf(value, kMuLawSegmentEnds);
    if (segment >= 8)
        return static_cast<uint8_t>(0x7f ^ mask);
    return static_cast<uint8_t>(((segment << 4) | ((value >> (segment + 1)) & 0xf)) ^ mask);
}

int32_t muLawToLinear(uint8_t code)
{
    const int32_t bits = static_cast<uint8_t>(~code);
    const int32_t value = (((bits & 0xf) << 3) + 132) << ((bits >> 4) & 7);
    return (bits & 0x80) ? 132 - value : value - 132;
}

} // namespace coreplayer
