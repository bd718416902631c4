// The software decoders of compressed texture blocks: the choices each
// format's decoder makes (palettes, rounding, clipping, edge blending) on
// blocks built by hand, and DXT blocks the compressor wrote read back.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "player/gpu/texture/BlockCompressor.h"
#include "player/gpu/texture/BlockDecoders.h"

namespace coreplayer {
namespace {

uint32_t argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | r << 16 | g << 8 | b; }
uint32_t alphaOf(uint32_t pixel) { return pixel >> 24; }

// A 5:6:5 colour, little-endian, as the blocks store it.
void put565(uint8_t* at, uint32_t r5, uint32_t g6, uint32_t b5)
{
    const uint32_t c = r5 << 11 | g6 << 5 | b5;
    at[0] = uint8_t(c);
    at[1] = uint8_t(c >> 8);
}

TEST(BlockDecodersTest, DxtPalettesFollowTheirEndpointOrder)
{
    // c0 = c1 with every index 3: the three-colour palette's black, opaque.
    uint8_t equal[8];
    put565(equal, 31, 0, 0);
    put565(equal + 2, 31, 0, 0);
    for (int i = 4; i < 8; ++i)
        equal[i] = 0xFF;
    std::vector<uint32_t> pixels(16, 0x12345678);
    decodeDxt1Image(equal, pixels.data(), 4, 4);
    EXPECT_EQ(pixels, std::vector<uint32_t>(16, argb(255, 0, 0, 0)));

    // c0 > c1 in DXT1: thirds with the rounding +1; c0 < c1: the half, then black.
    uint8_t four[8] = {};
    put565(four, 31, 63, 31);
    put565(four + 2, 0, 0, 0);
    four[4] = 0b11100100; // pixels 0-3 take indices 0, 1, 2, 3
    decodeDxt1Image(four, pixels.data(), 4, 4);
    EXPECT_EQ(pixels[0], argb(255, 255, 255, 255));
    EXPECT_EQ(pixels[1], argb(255, 0, 0, 0));
    EXPECT_EQ(pixels[2], argb(255, 170, 170, 170)) << "(2 * 255 + 0 + 1) / 3";
    EXPECT_EQ(pixels[3], argb(255, 85, 85, 85));
    uint8_t three[8] = {};
    put565(three, 0, 0, 0);
    put565(three + 2, 31, 63, 31);
    three[4] = 0b11100100;
    decodeDxt1Image(three, pixels.data(), 4, 4);
    EXPECT_EQ(pixels[2], argb(255, 127, 127, 127));
    EXPECT_EQ(pixels[3], argb(255, 0, 0, 0));

    // The same colour half in DXT5 always interpolates.
    uint8_t withAlpha[16] = {};
    withAlpha[0] = 10;
    withAlpha[1] = 200;
    // Alpha indices 2, 3, 4, 5, 6, 7 for pixels 0 to 5.
    const uint64_t alphaIndices = 2 | 3 << 3 | 4 << 6 | 5 << 9 | 6 << 12 | 7 << 15;
    for (int i = 0; i < 6; ++i)
        withAlpha[2 + i] = uint8_t(alphaIndices >> (8 * i));
    for (int i = 0; i < 8; ++i)
        withAlpha[8 + i] = three[i];
    decodeDxt5Image(withAlpha, pixels.data(), 4, 4);
    const uint32_t alphas[] = {48, 86, 124, 162, 0, 255};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(alphaOf(pixels[i]), alphas[i]) << i;
    EXPECT_EQ(pixels[2] & 0xFFFFFF, 0x555555u) << "c0 < c1 still gives the thirds";
    EXPECT_EQ(pixels[3] & 0xFFFFFF, 0xAAAAAAu);
    withAlpha[0] = 200;
    withAlpha[1] = 10;
    decodeDxt5Image(withAlpha, pixels.data(), 4, 4);
    EXPECT_EQ(alphaOf(pixels[0]), (6u * 200 + 10 + 3) / 7) << "a0 > a1: sevenths";
}

// A level smaller than a block writes only its own pixels.
TEST(BlockDecodersTest, BlocksAreClippedToTheLevel)
{
    uint8_t block[8] = {0x80, 0x80, 0x80, 0x00, 0, 0, 0, 0}; // individual, grey, table 0, index 0: +2
    std::vector<uint32_t> pixels(4 + 4, 0xEEEEEEEE);
    decodeEtc1Image(block, pixels.data(), 2, 2, false);
    EXPECT_EQ(std::vector<uint32_t>(pixels.begin(), pixels.begin() + 4), std::vector<uint32_t>(4, argb(255, 138, 138, 138)));
    EXPECT_EQ(pixels[4], 0xEEEEEEEEu) << "nothing past the level";

    decodeEtc1Image(block, pixels.data(), 2, 2, true);
    EXPECT_EQ(pixels[0], argb(138, 0, 0, 0)) << "alpha only, from green";
}

TEST(BlockDecodersTest, Etc1SubBlocksTablesAndDifferentialColours)
{
    // Differential: base 1 = 16 (5 bits), delta -1 → base 2 = 15; table 7 on
    // the left, 0 on the right; indices: pixel (0, 0) 3, pixel (3, 0) 1.
    uint8_t block[8] = {uint8_t(16 << 3 | 7), uint8_t(16 << 3 | 7), uint8_t(16 << 3 | 7), uint8_t(7 << 5 | 0 << 2 | 2),
                        0, 0, 0, 0};
    // Big-endian index word: high bits 31-16, low bits 15-0; pixel (x, y) at bit 4x + y.
    uint32_t indices = 0;
    indices |= 1u << (0 + 16) | 1u << 0;  // (0, 0) → 3
    indices |= 1u << 12;                   // (3, 0) → 1
    block[4] = uint8_t(indices >> 24);
    block[5] = uint8_t(indices >> 16);
    block[6] = uint8_t(indices >> 8);
    block[7] = uint8_t(indices);
    std::vector<uint32_t> pixels(16);
    decodeEtc1Image(block, pixels.data(), 4, 4, false);
    const uint32_t base1 = 16 << 3 | 16 >> 2; // 132
    const uint32_t base2 = 15 << 3 | 15 >> 2; // 123
    EXPECT_EQ(pixels[0], argb(255, base1 - 183, base1 - 183, base1 - 183) & 0xFF000000u) << "clamped at 0";
    EXPECT_EQ(pixels[3], argb(255, base2 + 8, base2 + 8, base2 + 8));
    EXPECT_EQ(pixels[1], argb(255, base1 + 47, base1 + 47, base1 + 47)) << "index 0 of table 7";

    block[3] |= 1; // flip: top and bottom halves
    decodeEtc1Image(block, pixels.data(), 4, 4, false);
    EXPECT_EQ(pixels[3], argb(255, base1 + 183 > 255 ? 255 : base1 + 183, 255, 255)) << "the top half, table 7";
    EXPECT_EQ(pixels[12], argb(255, base2 + 2, base2 + 2, base2 + 2)) << "the bottom half, table 0";
}

TEST(BlockDecodersTest, Etc2AlphaComesFromTheEacBlockAndPlanarBlocksBlend)
{
    // A planar colour block: red runs 0, 64, 128, 191 across, blue is 113.
    uint64_t word = 0;
    const auto set = [&](int high, int low, uint64_t value) { word |= value << low & (((uint64_t(1) << (high - low + 1)) - 1) << low); };
    set(47, 45, 7);  // with BO2 = 3 the blue base reads 31 ...
    set(44, 43, 3);
    set(41, 39, 4);  // ... and its delta +2 or more: out of range, so planar
    set(38, 34, 31); // RH = 63
    set(33, 33, 1);  // the differential bit
    set(32, 32, 1);
    set(24, 19, 28); // BH = BO
    set(5, 0, 28);   // BV = BO
    uint8_t colour[8];
    for (int i = 0; i < 8; ++i)
        colour[i] = uint8_t(word >> (56 - 8 * i));
    std::vector<uint32_t> pixels(16);
    decodeEtc2Image(colour, pixels.data(), 4, 4, false);
    const uint32_t reds[] = {0, 64, 128, 191};
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(pixels[x], argb(255, reds[x], 0, 113)) << x;
    EXPECT_EQ(pixels[12], pixels[0]) << "no vertical change";

    // EAC: base 100, multiplier 2, table 13 (modifiers -1 -2 -3 -10 0 1 2 9);
    // pixel (0, 0) index 7 → 118, pixel (0, 1) index 3 → 80, the rest 0 → 98.
    uint8_t block[16] = {100, 2 << 4 | 13};
    uint64_t indices = uint64_t(7) << 45 | uint64_t(3) << 42;
    for (int i = 0; i < 6; ++i)
        block[2 + i] = uint8_t(indices >> (40 - 8 * i));
    for (int i = 0; i < 8; ++i)
        block[8 + i] = colour[i];
    decodeEtc2Image(block, pixels.data(), 4, 4, true);
    EXPECT_EQ(alphaOf(pixels[0]), 118u);
    EXPECT_EQ(alphaOf(pixels[4]), 80u) << "pixels go down a column first";
    EXPECT_EQ(alphaOf(pixels[1]), 98u);
    EXPECT_EQ(pixels[1] & 0xFFFFFF, 0x40'00'71u) << "the colour block beside it";
}

// PVRTC colour words: opaque colours with 5-bit channels.
uint32_t pvrtcWord(uint32_t r, uint32_t g, uint32_t b)
{
    const uint32_t colourB = 0x8000 | r << 10 | g << 5 | b;
    const uint32_t colourA = 0x8000 | r << 10 | g << 5 | (b >> 1) << 1;
    return colourB << 16 | colourA; // standard modulation
}

TEST(BlockDecodersTest, PvrtcBlendsTheFourBlocksAroundAPixelClampedAtTheEdges)
{
    // 8 x 8: a 2 x 2 grid in Morton order (0,0), (0,1), (1,0), (1,1); every
    // modulation 0, so each pixel is colour A.
    const uint32_t reds[4] = {0, 8, 16, 24}; // blocks (0,0) (1,0) (0,1) (1,1) by position
    uint8_t blocks[32] = {};
    const int mortonOf[4] = {0, 2, 1, 3}; // (x, y) = (0,0) (1,0) (0,1) (1,1)
    for (int i = 0; i < 4; ++i) {
        const uint32_t word = pvrtcWord(reds[i], 0, 0);
        for (int b = 0; b < 4; ++b)
            blocks[8 * mortonOf[i] + 4 + b] = uint8_t(word >> (8 * b));
    }
    std::vector<uint32_t> pixels(64);
    decodePvrtcImage(blocks, pixels.data(), 8, 8, false);
    // The equal blend of 0, 8, 16, 24 is 12 (of 31): 16 * 12 = 192, halved 96, + 96 >> 5 = 99.
    EXPECT_EQ(pixels[0], argb(255, 99, 0, 0));
    // Pixel (2, 2) is the centre of block (0, 0) alone.
    EXPECT_EQ(pixels[2 * 8 + 2], argb(255, 0, 0, 0));
    // Pixel (6, 6), the centre of block (1, 1): 24 → 16 * 24 / 2 = 192, + 6 = 198.
    EXPECT_EQ(pixels[6 * 8 + 6], argb(255, 198, 0, 0));
    // Pixel (7, 7) clamps at the edge rather than wrapping to block (0, 0).
    EXPECT_EQ(pixels[7 * 8 + 7], argb(255, 198, 0, 0));

    decodePvrtcImage(blocks, pixels.data(), 8, 8, true);
    EXPECT_EQ(pixels[6 * 8 + 6], 0u) << "alpha only: green, which is 0";
}

// A side that is no multiple of 4 leaves pixels past the grid's last
// block; they read that block, nothing past the blocks given.
TEST(BlockDecodersTest, PvrtcPixelsPastTheGridReadItsLastBlock)
{
    std::vector<uint8_t> blocks(3 * 2 * 8); // 14 x 8: a 3 x 2 grid
    for (size_t at = 0; at < blocks.size(); at += 8) {
        const uint32_t word = pvrtcWord(31, 0, 0);
        for (int b = 0; b < 4; ++b)
            blocks[at + 4 + size_t(b)] = uint8_t(word >> (8 * b));
    }
    std::vector<uint32_t> pixels(14 * 8);
    decodePvrtcImage(blocks.data(), pixels.data(), 14, 8, false);
    EXPECT_EQ(pixels[13], argb(255, 255, 0, 0));
    EXPECT_EQ(pixels[7 * 14 + 13], argb(255, 255, 0, 0));
}

TEST(BlockDecodersTest, YCoCgConvertsInPlace)
{
    // Memory bytes (alpha, Cg, Co, Y).
    std::vector<uint32_t> pixels = {77u | 128u << 8 | 128u << 16 | 128u << 24, 255u | 0u << 8 | 255u << 16 | 255u << 24};
    convertYCoCgImage(pixels.data(), pixels.data(), 2, 1);
    EXPECT_EQ(pixels[0], argb(77, 128, 128, 128));
    EXPECT_EQ(pixels[1], argb(255, 255, 127, 255)) << "red and blue clamped to 255";
}

// Blocks the compressor wrote from two colours a 5:6:5 endpoint holds
// exactly (and two alphas) read back exactly: the two agree on endpoint
// order and index bits.
TEST(BlockDecodersTest, CompressedTwoColourBlocksReadBackExactly)
{
    const uint32_t light = argb(255, 20 << 3 | 20 >> 2, 40 << 2 | 40 >> 4, 10 << 3 | 10 >> 2);
    const uint32_t dark = argb(0, 3 << 3 | 3 >> 2, 7 << 2 | 7 >> 4, 29 << 3 | 29 >> 2);
    std::vector<uint32_t> source(16);
    for (int i = 0; i < 16; ++i)
        source[i] = (i + i / 4) % 2 ? light : dark;
    uint8_t dxt1[8], dxt5[16];
    encodeColorBlock(source.data(), 4 * 4, dxt1);
    encodeAlphaColorBlock(source.data(), 4 * 4, dxt5);
    std::vector<uint32_t> one(16), five(16);
    decodeDxt1Image(dxt1, one.data(), 4, 4);
    decodeDxt5Image(dxt5, five.data(), 4, 4);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(one[i], source[i] | 0xFF000000u) << i;
        EXPECT_EQ(five[i], source[i]) << i;
    }
}

} // namespace
} // namespace coreplayer
