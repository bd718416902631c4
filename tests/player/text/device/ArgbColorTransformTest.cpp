// The colour transform of text drawing on ARGB colours: channels scaled and
// offset, clamped at both ends, never wrapping.

#include <gtest/gtest.h>

#include "player/text/device/ArgbColorTransform.h"

namespace coreplayer::test {
namespace {

// Multipliers are in 256ths, so 256 keeps a channel as it is. Only red is set; the other channels
// should come through untouched.
ColorTransform redOnly(int16_t multiplier, int16_t offset)
{
    ColorTransform transform;
    transform.flags = 3;
    transform.red = {multiplier, offset};
    return transform;
}

TEST(ArgbColorTransformTest, ChannelsScaleOffsetAndClamp)
{
    struct Case {
        const char* name;
        ColorTransform transform;
        uint32_t in, out;
    };
    // Halving takes red 0xc8, 200, to 200 * 128 / 256 = 100, or 0x64. The large multiplier gives
    // about 32638 for red 255, and adding 200 passes 32767, so a 16-bit sum would turn negative
    // and clamp to 0 instead of 255.
    const Case cases[] = {
        {"identity flags", ColorTransform{}, 0x80c86432, 0x80c86432},
        {"doubled red saturates", redOnly(512, 0), 0xff000000 | 200 << 16, 0xffff0000},
        {"offset below zero", redOnly(256, -300), 0xffc80000, 0xff000000},
        {"large multiplier with an offset does not wrap", redOnly(0x7fff, 200), 0xffff0000, 0xffff0000},
        {"halved red", redOnly(128, 0), 0x12c83456, 0x12643456},
        {"negative multiplier", redOnly(-256, 10), 0xff800000, 0xff000000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(applyToArgb(c.transform, c.in), c.out) << c.name;
}

} // namespace
} // namespace coreplayer::test
