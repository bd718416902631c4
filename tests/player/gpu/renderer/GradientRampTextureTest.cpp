// The GPU's gradient ramp texels, and their agreement with the software
// renderer's ramp of the same gradient.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "player/geom/ColorTransform.h"
#include "player/gpu/renderer/GradientRampTexture.h"
#include "player/render/raster/FillRecords.h"
#include "player/render/raster/GradientRamps.h"

namespace coreplayer {
namespace {

GradientRampRecord gradientOf(std::initializer_list<std::pair<uint8_t, uint32_t>> stops, bool linearRgb = false)
{
    GradientRampRecord record;
    record.interpolation = linearRgb ? 1 : 0;
    for (const auto& [ratio, argb] : stops) {
        record.ratios[record.count] = ratio;
        record.colors[record.count] = argb;
        ++record.count;
    }
    return record;
}

std::vector<uint8_t> texelsOf(const GradientRampRecord& record, const ColorTransform& transform = ColorTransform())
{
    std::vector<uint8_t> rgba(kGradientTextureWidth * 4, 0xee);
    buildGradientRampTexture(record, transform, rgba.data());
    return rgba;
}

std::vector<uint8_t> texel(const std::vector<uint8_t>& rgba, int32_t j)
{
    return {rgba.begin() + j * 4, rgba.begin() + j * 4 + 4};
}

TEST(GradientRampTextureTest, TexelsFollowTheStopsPremultipliedByAlpha)
{
    const std::vector<uint8_t> fading = texelsOf(gradientOf({{0, 0xffff0000}, {255, 0x00ff0000}}));
    EXPECT_EQ(texel(fading, 128), (std::vector<uint8_t>{126, 0, 0, 127}));
    EXPECT_EQ(texel(fading, 0), (std::vector<uint8_t>{254, 0, 0, 255})) << "red times 255 shifted by 8";

    const std::vector<uint8_t> single = texelsOf(gradientOf({{90, 0xff102030}}));
    for (int32_t j : {0, 90, 255})
        EXPECT_EQ(texel(single, j), (std::vector<uint8_t>{15, 31, 47, 255})) << j;

    const std::vector<uint8_t> inner = texelsOf(gradientOf({{64, 0xff0000ff}, {192, 0xff00ff00}}));
    EXPECT_EQ(texel(inner, 10), texel(inner, 64)) << "before the first stop";
    EXPECT_EQ(texel(inner, 250), texel(inner, 192)) << "after the last stop";
    EXPECT_EQ(texel(inner, 128), (std::vector<uint8_t>{0, 127, 127, 255}));
}

TEST(GradientRampTextureTest, TheColourTransformIsBakedIntoTheTexels)
{
    ColorTransform halfRed;
    halfRed.flags = 1;
    halfRed.red.multiplier = 128;
    halfRed.blue.offset = 40;
    const std::vector<uint8_t> rgba = texelsOf(gradientOf({{0, 0xffff0000}, {255, 0xffff0000}}), halfRed);
    EXPECT_EQ(texel(rgba, 200), (std::vector<uint8_t>{126, 0, 39, 255})) << "red 127 and blue 40, premultiplied";
}

// The two ramps round differently: the GPU's interpolation rounds, with a
// step of 1 / (r1 - r0) rounded down to 16 bits (up to a level short of an
// unchanging channel, alpha included), and its premultiplication multiplies
// by alpha over 256; the software's truncates and multiplies by alpha + 1.
// In linear light one level of difference becomes as many levels as the
// sRGB curve climbs there. Where two stops share a ratio r, the software
// ramp keeps the earlier stop's colour one entry longer (entry r + 1).
TEST(GradientRampTextureTest, SoftwareAndGpuRampsOfAGradientAgreeWithinTheirRounding)
{
    const struct {
        const char* name;
        GradientRampRecord fill;
    } cases[] = {
        {"two opaque stops", gradientOf({{0, 0xffff8000}, {255, 0xff0040ff}})},
        {"translucent stops", gradientOf({{0, 0x80ff0000}, {100, 0x2000ff00}, {255, 0xf00000ff}})},
        {"shared ratio", gradientOf({{0, 0xff000000}, {120, 0xffff0000}, {120, 0xff0000ff}, {255, 0xffffffff}})},
        {"inner stops", gradientOf({{30, 0xff00ffff}, {220, 0xffff00ff}})},
        {"linear RGB", gradientOf({{0, 0xff000000}, {255, 0xffffffff}}, true)},
        {"linear RGB, colours", gradientOf({{0, 0xff20c040}, {128, 0xffff0000}, {255, 0xff0000ff}}, true)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GradientStops stops;
        stops.count = uint8_t(c.fill.count);
        std::copy_n(c.fill.ratios, stops.count, stops.ratios);
        std::copy_n(c.fill.colors, stops.count, stops.colors);
        std::vector<uint32_t> software(kGradientRampSize);
        buildGradientRamp(stops, software.data(), c.fill.interpolation);
        const std::vector<uint8_t> gpu = texelsOf(c.fill);
        std::vector<bool> sharedRatioEntry(kGradientTextureWidth + 1, false);
        for (int32_t i = 1; i < c.fill.count; ++i) {
            if (c.fill.ratios[i] == c.fill.ratios[i - 1])
                sharedRatioEntry[size_t(c.fill.ratios[i]) + 1] = true;
        }
        int32_t mismatches = 0;
        for (int32_t j = 0; j < kGradientTextureWidth; ++j) {
            if (sharedRatioEntry[size_t(j)])
                continue;
            const uint32_t word = software[size_t(j)];
            const int32_t soft[4] = {int32_t(word >> 16 & 0xff), int32_t(word >> 8 & 0xff), int32_t(word & 0xff),
                                     int32_t(word >> 24)};
            for (int32_t k = 0; k < 4; ++k) {
                int32_t allowed = k < 3 ? 3 : 2;
                if (c.fill.interpolation == 1 && k < 3) {
                    int32_t level = 0;
                    while (level < 254 && linearToSrgb(uint8_t(level + 1)) <= soft[k])
                        ++level;
                    allowed = 2 + linearToSrgb(uint8_t(level + 1)) - linearToSrgb(uint8_t(level));
                }
                if (std::abs(soft[k] - gpu[size_t(j * 4 + k)]) > allowed && ++mismatches <= 5)
                    ADD_FAILURE() << "entry " << j << " channel " << k << ": software " << soft[k] << ", GPU "
                                  << int(gpu[size_t(j * 4 + k)]);
            }
        }
    }
}

} // namespace
} // namespace coreplayer
