// Random and Perlin noise of bitmap data: the generator's sequence and
// seeds, the channels each fills, premultiplied transparent pixels, and the
// stitching that makes Perlin noise tile.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "player/geom/ArgbColor.h"
#include "player/render/bitmap/BitmapNoise.h"
#include "player/render/bitmap/PerlinNoise.h"
#include "player/render/surface/HeapBitmapSurface.h"

namespace coreplayer {
namespace {

TVgc::SpinLock g_noiseSurfaceLock;

class NoiseSurface : public HeapBitmapSurface {
public:
    NoiseSurface(int32_t width, int32_t height, bool transparent)
        : HeapBitmapSurface(g_noiseSurfaceLock, width, height,
                            transparent ? kPlatformPremultiplied32 : kPlatformOpaque32, kSurfaceCpuAddressable)
    {
        createContext();
    }

    SRECT whole() const { return {0, width(), 0, height()}; }

    std::vector<uint32_t> pixels()
    {
        std::vector<uint32_t> out;
        lock(nullptr);
        for (int32_t y = 0; y < height(); ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(getBits() + int64_t(y) * getRowBytes());
            out.insert(out.end(), row, row + width());
        }
        unlock(true);
        return out;
    }
};

std::vector<uint32_t> noiseImage(int32_t seed, uint32_t channels = 7, bool transparent = false)
{
    NoiseSurface surface(5, 3, transparent);
    NoiseSettings settings;
    settings.seed = seed;
    settings.channels = channels;
    BitmapNoise::fill(surface, surface.whole(), settings);
    return surface.pixels();
}

uint32_t channelOf(uint32_t word, int shift)
{
    return (word >> shift) & 0xff;
}

TEST(BitmapNoiseTest, TheGeneratorIsTheMinimalStandardOne)
{
    // The first outputs from seed 1, as published for the generator.
    EXPECT_EQ(BitmapNoise::nextRandom(1), 16807);
    EXPECT_EQ(BitmapNoise::nextRandom(16807), 282475249);
    EXPECT_EQ(BitmapNoise::nextRandom(282475249), 1622650073);
    // Each channel takes the next number: red, green and blue of the first
    // pixel from seed 1 are those outputs modulo 256.
    EXPECT_EQ(noiseImage(1)[0], 0xffa7f1d9u);
}

TEST(BitmapNoiseTest, SeedsOutsideTheGeneratorsRangeShareAnImage)
{
    EXPECT_EQ(noiseImage(0), noiseImage(1));
    EXPECT_EQ(noiseImage(-5), noiseImage(0x7ffffffe));
    EXPECT_EQ(noiseImage(0x7fffffff), noiseImage(0x7ffffffe));
    EXPECT_NE(noiseImage(2), noiseImage(1));
}

TEST(BitmapNoiseTest, OnlySelectedChannelsDrawNumbers)
{
    const std::vector<uint32_t> green = noiseImage(1, kNoiseGreen);
    for (uint32_t word : green)
        EXPECT_EQ(word & 0xffff00ffu, 0xff000000u);
    EXPECT_EQ(channelOf(green[0], 8), 167u) << "green takes the first number";
    // The next pixel goes on from the last number drawn.
    EXPECT_EQ(channelOf(green[1], 8), 241u);
}

TEST(BitmapNoiseTest, RangeAndGreyAndAlphaFollowTheSettings)
{
    NoiseSurface surface(16, 16, true);
    NoiseSettings settings;
    settings.seed = 7;
    settings.low = 40;
    settings.high = 60;
    settings.channels = 7 | kNoiseAlpha;
    settings.grayScale = true;
    BitmapNoise::fill(surface, surface.whole(), settings);
    for (uint32_t word : surface.pixels()) {
        const uint32_t straight = unpremultiplyArgb(word);
        EXPECT_GE(channelOf(word, 24), 40u);
        EXPECT_LE(channelOf(word, 24), 60u);
        // The stored colour is premultiplied by that alpha.
        EXPECT_LE(channelOf(word, 16), channelOf(word, 24));
        EXPECT_NEAR(channelOf(straight, 16), channelOf(straight, 0), 1) << std::hex << word;
    }
    // Without the alpha bit a transparent surface gets opaque noise.
    settings.channels = 7;
    BitmapNoise::fill(surface, surface.whole(), settings);
    for (uint32_t word : surface.pixels())
        EXPECT_EQ(channelOf(word, 24), 255u);
}

std::vector<uint32_t> perlinImage(const PerlinSettings& settings, bool transparent, double offsetX = 0,
                                  double offsetY = 0)
{
    NoiseSurface surface(24, 16, transparent);
    std::vector<double> offsetsX(size_t(settings.octaves) + 1, offsetX);
    std::vector<double> offsetsY(size_t(settings.octaves) + 1, offsetY);
    EXPECT_TRUE(PerlinNoise::render(surface, surface.whole(), settings, offsetsX.data(), offsetsY.data()));
    return surface.pixels();
}

PerlinSettings perlinSettings()
{
    PerlinSettings settings;
    settings.baseX = 10;
    settings.baseY = 7;
    settings.octaves = 3;
    settings.seed = 12;
    settings.fractal = true;
    return settings;
}

TEST(BitmapNoiseTest, PerlinNoiseDependsOnTheSeedAndFillsOnlyItsChannels)
{
    PerlinSettings settings = perlinSettings();
    const std::vector<uint32_t> image = perlinImage(settings, false);
    EXPECT_EQ(image, perlinImage(settings, false));
    EXPECT_GT(std::count_if(image.begin(), image.end(), [&](uint32_t w) { return w != image[0]; }), 100);
    settings.seed = 13;
    EXPECT_NE(image, perlinImage(settings, false));

    settings.channels = kNoiseBlue | kNoiseAlpha;
    for (uint32_t word : perlinImage(settings, false))
        EXPECT_EQ(word & 0xffffff00u, 0xff000000u) << "an opaque surface draws no alpha";
    for (uint32_t word : perlinImage(settings, true)) {
        EXPECT_EQ(word & 0x00ffff00u, 0u);
        EXPECT_LE(channelOf(word, 0), channelOf(word, 24)) << "colour is held to its alpha";
    }
}

TEST(BitmapNoiseTest, StitchedPerlinNoiseRepeatsAfterTheRectangle)
{
    PerlinSettings settings = perlinSettings();
    settings.fractal = false;
    settings.stitch = true;
    // Offsets of one rectangle's width and height sample the next tile,
    // which stitching makes the same picture (up to rounding) wherever no
    // lattice cell's neighbour lies past that tile: here the left half and
    // the top half, the base frequencies becoming 2 cells per rectangle.
    const std::vector<uint32_t> tile = perlinImage(settings, false);
    const std::vector<uint32_t> shifted = perlinImage(settings, false, 24, 16);
    int32_t worst = 0;
    for (size_t y = 0; y < 8; ++y)
        for (size_t x = 0; x < 12; ++x)
            for (int shift : {0, 8, 16})
                worst = std::max(worst, std::abs(int32_t(channelOf(tile[y * 24 + x], shift))
                                                 - int32_t(channelOf(shifted[y * 24 + x], shift))));
    EXPECT_LE(worst, 1);
    settings.stitch = false;
    EXPECT_NE(perlinImage(settings, false), perlinImage(settings, false, 24, 16));
}

} // namespace
} // namespace coreplayer
