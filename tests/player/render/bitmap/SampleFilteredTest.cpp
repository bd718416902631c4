// Filtered sampling of a core for bitmap fills: bilinear between pixels,
// the area average under minification, and the colour-space conversions.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "player/render/bitmap/BitmapCache.h"
#include "player/render/bitmap/BitmapCacheItem.h"
#include "player/render/bitmap/SBitmapCore.h"

namespace coreplayer {
namespace {

// Creates a 32-bit core, locks it and stores colorAt(x, y) as one word per pixel. The lock is
// still held on return, because sampling needs the pixels, so the caller must call unlockBits.
// ASSERT_TRUE returns only from this helper; a test that calls it carries on after a failed
// createBits.
void fillSampleCore(SBitmapCore& core, int32_t width, int32_t height, uint32_t (*colorAt)(int32_t, int32_t))
{
    ASSERT_TRUE(core.createBits(bmArgb32, width, height, nullptr, false, false));
    core.lockBits();
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t word = colorAt(x, y);
            // Rows are found through rowBytes, not 4 * width, so a padded row would still be
            // filled correctly.
            std::memcpy(core.pixels() + y * core.rowBytes() + 4 * x, &word, 4);
        }
    }
}

// Red rises by 40 per column and 60 per row while green falls by the same amount. On the 4x3 core
// the largest level is 40 * 3 + 60 * 2 = 240. A larger core would push the level past 255 and
// spill it into the neighbouring channel.
uint32_t sampleGradient(int32_t x, int32_t y)
{
    const uint32_t level = uint32_t(40 * x + 60 * y);
    return 0xff000000u | level << 16 | (255 - level) << 8 | uint32_t(10 * x);
}

TEST(SampleFilteredTest, BilinearHitsPixelsAndAveragesAtHalfOffsets)
{
    SBitmapCore core;
    fillSampleCore(core, 4, 3, sampleGradient);
    const BitmapSampler identity;
    for (int32_t y = 0; y < 3; ++y) {
        for (int32_t x = 0; x < 4; ++x) {
            WidePixel sample;
            // Coordinates are 16.16 fixed point, and a whole number lands exactly on a pixel with
            // no half-pixel offset, so the match can be exact.
            core.sampleFiltered(x << 16, y << 16, identity, sample);
            const WidePixel expected = WidePixel::fromWord(sampleGradient(x, y));
            EXPECT_EQ(sample.red, expected.red) << x << "," << y;
            EXPECT_EQ(sample.green, expected.green);
            EXPECT_EQ(sample.blue, expected.blue);
            EXPECT_EQ(sample.alpha, 255);
        }
    }
    // 0x8000 is half a pixel: the cases lie between two columns, between two columns of row 1, and
    // twice between four pixels. The last, (2.5, 1.5), still has both neighbours inside the 4x3
    // core.
    struct Case {
        int32_t x, y;
    } const halves[] = {{0x8000, 0}, {0x18000, 0x10000}, {0x8000, 0x8000}, {0x28000, 0x18000}};
    for (const Case& c : halves) {
        SCOPED_TRACE(testing::Message() << std::hex << c.x << "," << c.y);
        const int32_t x0 = c.x >> 16, y0 = c.y >> 16;
        // An axis without a fraction uses the same pixel twice, so one four-corner mean serves all
        // cases. At (0.5, 0) the reds are 0, 40, 0, 40 and the mean is 20.
        const int32_t x1 = (c.x & 0xffff) ? x0 + 1 : x0, y1 = (c.y & 0xffff) ? y0 + 1 : y0;
        WidePixel corners[4] = {WidePixel::fromWord(sampleGradient(x0, y0)), WidePixel::fromWord(sampleGradient(x1, y0)),
                                WidePixel::fromWord(sampleGradient(x0, y1)), WidePixel::fromWord(sampleGradient(x1, y1))};
        WidePixel sample;
        core.sampleFiltered(c.x, c.y, identity, sample);
        // Dividing by 4.0 keeps the fraction, and the tolerance of 1 below leaves room for the
        // sampler's own rounding.
        const auto mean = [&](uint16_t WidePixel::*channel) {
            return (corners[0].*channel + corners[1].*channel + corners[2].*channel + corners[3].*channel) / 4.0;
        };
        EXPECT_NEAR(sample.red, mean(&WidePixel::red), 1.0);
        EXPECT_NEAR(sample.green, mean(&WidePixel::green), 1.0);
        EXPECT_NEAR(sample.blue, mean(&WidePixel::blue), 1.0);
        EXPECT_NEAR(sample.alpha, 255, 1.0);
    }
    core.unlockBits();
}

TEST(SampleFilteredTest, AreaAverageOfACheckerboardIsMidGrey)
{
    SBitmapCore core;
    // Two pixels are white and two black, all opaque, so the true mean is 127.5 for each colour
    // and 255 for alpha.
    fillSampleCore(core, 2, 2, [](int32_t x, int32_t y) { return (x + y) % 2 ? 0xff000000u : 0xffffffffu; });
    BitmapSampler half;
    // A step of two source pixels on each axis makes the footprint cover the 2x2 core, which
    // selects averaging over bilinear.
    half.dxX = 0x20000;
    half.dyY = 0x20000;
    WidePixel sample;
    core.sampleFiltered(0, 0, half, sample);
    EXPECT_NEAR(sample.red, 128, 2);
    EXPECT_NEAR(sample.green, 128, 2);
    EXPECT_NEAR(sample.blue, 128, 2);
    EXPECT_NEAR(sample.alpha, 255, 2);
    core.unlockBits();
}

TEST(SampleFilteredTest, LargeOpaqueFootprintsStayWhite)
{
    SBitmapCore core;
    fillSampleCore(core, 300, 300, [](int32_t, int32_t) { return 0xffffffffu; });
    BitmapSampler shrink;
    // The footprint holds 90000 pixels, so each channel sums to 22950000, far past 16 bits. The
    // exact comparisons below also catch a weight that rounds down to 254.
    shrink.dxX = 300 << 16;
    shrink.dyY = 300 << 16;
    WidePixel sample;
    core.sampleFiltered(0, 0, shrink, sample);
    EXPECT_EQ(sample.red, 255);
    EXPECT_EQ(sample.green, 255);
    EXPECT_EQ(sample.blue, 255);
    EXPECT_EQ(sample.alpha, 255);
    core.unlockBits();
}

TEST(SampleFilteredTest, TransparentFootprintsAndEmptyCores)
{
    SBitmapCore clear;
    fillSampleCore(clear, 4, 4, [](int32_t, int32_t) { return 0u; });
    BitmapSampler shrink;
    shrink.dxX = 0x30000;
    shrink.dyY = 0x30000;
    // Starting from ones shows that the sampler writes the zeros itself.
    WidePixel sample{1, 1, 1, 1};
    clear.sampleFiltered(0x8000, 0x8000, shrink, sample);
    EXPECT_EQ(sample.alpha, 0);
    EXPECT_EQ(sample.red, 0);
    clear.unlockBits();

    SBitmapCore empty;
    // With zero width there is no pixel to read. The result is then opaque black, unlike the
    // transparent pixels above, which give alpha 0.
    empty.createBits(bmArgb32, 0, 4, nullptr, false, false);
    empty.sampleFiltered(0, 0, BitmapSampler{}, sample);
    EXPECT_EQ(sample.alpha, 255) << "opaque black";
    EXPECT_EQ(sample.red, 0);
}

class CountingCacheItem : public BitmapCacheItem {
public:
    using BitmapCacheItem::BitmapCacheItem;
    int32_t category() const override { return 1; }
    uint32_t byteSize() const override { return 0; }
    bool canPurge() const override { return false; }
    void purge() override {}
    // Counts the calls, so a test can tell whether sampling asked for the pixels to be built
    // again.
    void rebuild() override { ++rebuilds; }
    int32_t rebuilds = 0;
};

// Band threads sample one core at once, so sampling builds nothing: a core
// whose pixels are gone samples transparent black until a lock builds them.
TEST(SampleFilteredTest, SamplingReadsOnlyWhatTheLockMade)
{
    BitmapCache cache;
    SBitmapCore core;
    ASSERT_TRUE(core.createBits(bmArgb32, 4, 4, nullptr, false, true));
    auto* item = new CountingCacheItem(&cache);
    core.setCacheItem(item);
    // Drops the pixels while the cache item stays attached, the state in which a rebuild would be
    // possible.
    core.releaseBits();
    // One source pixel per step takes the bilinear path and three take the averaging path; both
    // have to cope with absent pixels.
    for (const int32_t step : {0x10000, 0x30000}) {
        BitmapSampler sampler;
        sampler.dxX = sampler.dyY = step;
        WidePixel sample{1, 1, 1, 1};
        core.sampleFiltered(0x8000, 0x8000, sampler, sample);
        EXPECT_EQ(sample.alpha, 0) << step;
        EXPECT_EQ(sample.red, 0) << step;
    }
    EXPECT_EQ(item->rebuilds, 0);
}

TEST(ColorSpaceTest, LinearizeAndEncodeFollowTheSrgbCurves)
{
    // 10/255 is about 0.039, below the 0.04045 threshold, and so tests the straight part of the
    // curve. {64, 128} tests premultiplied input: 64/128 = 0.5 becomes 0.214, and times 128 that
    // rounds to 27.
    struct Case {
        uint16_t channel, alpha;
    } const cases[] = {{0, 255}, {10, 255}, {128, 255}, {255, 255}, {64, 128}, {100, 200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channel << " at alpha " << c.alpha);
        WidePixel pixel{c.channel, c.channel, c.channel, c.alpha};
        linearizeWidePixel(pixel);
        const float v = float(c.channel) / c.alpha;
        const float linear = v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
        EXPECT_EQ(pixel.red, std::lrintf(linear * c.alpha));
        EXPECT_EQ(pixel.alpha, c.alpha);
    }
    // The initialiser order is blue, green, red, alpha. The channels carry two extra low bits,
    // which the shift argument of 2 removes. Blue 55 is what 128 linearizes to, and encoding
    // brings it back to 128.
    WidePixel wide{uint16_t(55 << 2), 0, uint16_t(255 << 2), uint16_t(255 << 2)};
    encodeWidePixelSrgb(wide, 2);
    EXPECT_EQ(wide.alpha, 255);
    EXPECT_EQ(wide.red, 255);
    EXPECT_EQ(wide.green, 0);
    EXPECT_EQ(wide.blue, std::lrintf((1.055f * std::pow(55.0f / 255.0f, 1.0f / 2.4f) - 0.055f) * 255.0f));
    // The curve works on channel divided by alpha, so zero alpha has to be handled before any
    // division.
    WidePixel transparent{9, 9, 9, 0};
    linearizeWidePixel(transparent);
    EXPECT_EQ(transparent.red, 9) << "nothing to undo without alpha";
}

} // namespace
} // namespace coreplayer
