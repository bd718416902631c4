/*
 * Feeds hand-picked samples through packAtfRows and checks the packed bytes for the ETC1, ETC2,
 * PVRTC and plain kinds. The pack() helper builds the sample rows and writes into a caller's
 * buffer, whose existing bytes matter: ETC tests preset mode bits there before packing. Two
 * further tests call the forcing value and Morton index functions directly.
 */
#include "player/gpu/texture/AtfBlockPacking.h"

#include <gtest/gtest.h>

#include <vector>

namespace coreplayer {
namespace {

using Bytes = std::vector<uint8_t>;

struct Pixel {
    int32_t x, y;
    uint8_t c0, c1, c2, c3;
};

// Packs a sub-image of width x height whose listed pixels carry samples
// (the others zero) into blocks.
void pack(Bytes& blocks, int32_t kind, int32_t formatCode, int32_t width, int32_t height, int32_t channels,
          const std::vector<Pixel>& pixels, int32_t levelWidth = 0)
{
    // Four bytes per pixel even when channels is 3, so pixel (9, 3) of a 16-wide image starts at 4
    // * (3 * 16 + 9) = 228.
    std::vector<uint8_t> samples(size_t(width) * size_t(height) * 4, 0);
    for (const Pixel& p : pixels) {
        uint8_t* s = samples.data() + 4 * (size_t(p.y) * size_t(width) + size_t(p.x));
        s[0] = p.c0;
        s[1] = p.c1;
        s[2] = p.c2;
        s[3] = p.c3;
    }
    AtfReader::PackTarget target{blocks.data(), blocks.size(), kind, formatCode, levelWidth, height};
    packAtfRows(target, AtfSampleRows{samples.data(), width, height, channels, 0, height});
}

TEST(AtfBlockPackingTest, Etc1DifferentialSecondColourStoresItsDelta)
{
    Bytes blocks(8, 0);
    // Bit 1 of byte 3 selects differential mode: five bits of base colour, then a three-bit delta.
    // Left clear, as in the second block below, the two colours get four bits each.
    blocks[3] = 0x02;
    // Red is c2: 10 above, 16 below (6 more).
    pack(blocks, kAtfPackEtc1, 2, 1, 2, 3, {{0, 0, 0, 0, 10, 0}, {0, 1, 0, 0, 16, 0}});
    EXPECT_EQ(blocks[0], 10 << 3 | 3) << "the delta 6 clamps to 3";
    Bytes individual(8, 0);
    pack(individual, kAtfPackEtc1, 2, 1, 2, 3, {{0, 0, 0, 0, 30, 0}, {0, 1, 8, 0, 6, 0}});
    EXPECT_EQ(individual[0], (30 >> 1) << 4 | 6 >> 1);
    EXPECT_EQ(individual[2], 8 >> 1);
}

TEST(AtfBlockPackingTest, Etc2BlockModeFollowsTheFirstPixelsLowBits)
{
    Bytes differential(8, 0);
    differential[3] = 0x02;
    pack(differential, kAtfPackEtc2Colour, 2, 1, 2, 3, {{0, 0, 0, 0, 0x12, 0}});
    EXPECT_EQ(differential[0], 0x12 >> 3 << 3) << "c2 low bits 2: differential";

    Bytes t(8, 0);
    t[3] = 0x02;
    pack(t, kAtfPackEtc2Colour, 2, 1, 2, 3, {{0, 0, 0, 0, 0x10, 0}});
    // B0[4:3] <- c2[7:6] = 0, B0[1:0] <- c2[5:4] = 1, and F_T = 4 for a = 0.
    EXPECT_EQ(t[0], 0x01 | 4) << "c2 low bits 0: T mode";

    Bytes individual(8, 0);
    // The low bits of 0x70 are 0 too, but with byte 3 clear they select nothing and the block
    // stays individual.
    pack(individual, kAtfPackEtc2Colour, 2, 1, 2, 3, {{0, 0, 0x50, 0x60, 0x70, 0}});
    EXPECT_EQ(individual[0], 0x70);
    EXPECT_EQ(individual[1], 0x60);
    EXPECT_EQ(individual[2], 0x50);
}

TEST(AtfBlockPackingTest, Etc2HAndPlanarCarryTheirForcingValues)
{
    // H: c2 & 3 = 1, c0 & 3 != 3. c1[4] = 1, c0[7] = 1: a = 3; c0[6:5] = 1, not 0: 224.
    Bytes h(8, 0);
    h[3] = 0x02;
    pack(h, kAtfPackEtc2Colour, 2, 1, 2, 3, {{0, 0, 0xa0, 0x10, 0x01, 0}});
    EXPECT_EQ(h[1] & 0xe0, 0xe0);
    // Planar: c0 & 3 = 3; c0[6:5] = 0: F_P = 4 into B2.
    Bytes planar(8, 0);
    planar[3] = 0x02;
    pack(planar, kAtfPackEtc2Colour, 2, 1, 2, 3, {{0, 0, 0x03, 0, 0x01, 0}});
    EXPECT_EQ(planar[2] & 4, 4);
    EXPECT_EQ(planar[2] & 0xe0, 0);

    // The full-mode codes take the mode from B7 instead.
    Bytes full(8, 0);
    full[3] = 0x02;
    full[7] = 2;
    // Under format code 2 the low bits of 0x10 would mean T mode, as tested above.
    pack(full, kAtfPackEtc2Colour, 12, 1, 2, 3, {{0, 0, 0, 0, 0x10, 0}, {0, 1, 0, 0, 0x30, 0}});
    EXPECT_EQ(full[0], 0x10 | 3) << "differential from B7, the delta 4 clamped to 3";
}

TEST(AtfBlockPackingTest, ForcingValues)
{
    struct Case {
        uint32_t a, below;
        uint8_t value;
    };
    // The value pushes a five-bit base plus its signed delta out of range, which is how ETC2 marks
    // its extra modes. If a + below is at least 4, 224 sets the top bits: for 2 and 2, 28 + 2 + 2
    // = 32, over 31. Otherwise 4 makes the delta negative: for 2 and 1, 2 + (1 - 4) = -1.
    const Case cases[] = {{0, 3, 4}, {2, 2, 224}, {2, 1, 4}, {1, 3, 224}, {1, 2, 4}, {3, 1, 224}, {3, 0, 4}};
    for (const Case& c : cases)
        EXPECT_EQ(etc2ForcingValue(c.a, c.below), c.value) << c.a << " " << c.below;
}

TEST(AtfBlockPackingTest, PvrtcBlocksAreMortonOrdered)
{
    // Bits of y and x alternate, y lowest, and the longer side's spare bits go on top. The low
    // three bits of 9 and 3 give 7, and the spare bit of 9 adds 64.
    EXPECT_EQ(atfMortonIndex(9, 3, 16, 8), 71u);
    EXPECT_EQ(atfMortonIndex(1, 0, 2, 2), 2u);
    EXPECT_EQ(atfMortonIndex(0, 1, 2, 2), 1u);
    EXPECT_EQ(atfMortonIndex(1, 5, 2, 8), 1u | 2 | 2 << 2);
    Bytes blocks(128 * 8, 0);
    pack(blocks, kAtfPackPvrtcOpaque, 2, 16, 16, 3, {{9, 3, 0x1e, 0x1f, 0x1f, 0}});
    const uint8_t* word = blocks.data() + 71 * 8 + 4;
    EXPECT_EQ(word[0] | word[1] << 8, 0x1f << 10 | 0x1f << 5 | 0x1e | 0x8000);
    EXPECT_EQ(word[2] | word[3] << 8, 0x8000) << "the second value's opacity bit of kind 5";
}

TEST(AtfBlockPackingTest, PlainCodesPlaceTheirPixels)
{
    Bytes rgba(2 * 2 * 2, 0);
    // Each sample keeps its top four bits, c2 highest and c3 lowest, giving 0x3214.
    pack(rgba, kAtfPackPlain, 6, 2, 2, 4, {{0, 0, 0x10, 0x20, 0x30, 0x40}}, 2);
    EXPECT_EQ(rgba[4] | rgba[5] << 8, 0x3000 | 0x200 | 0x10 | 0x4) << "pixel (0, 0) in the second 16-bit row";

    Bytes rgb(4, 0);
    pack(rgb, kAtfPackPlain, 0, 1, 1, 3, {{0, 0, 1, 2, 3, 0}}, 1);
    EXPECT_EQ(rgb, (Bytes{3, 2, 1, 255}));
}

TEST(AtfBlockPackingTest, ShortLevelOfWholeMacroblocksIsCleared)
{
    // One byte short of 32 * 32 * 4 = 4096. The 0xab filling tells a cleared level from one left
    // untouched.
    Bytes level(32 * 32 * 4 - 1, 0xab);
    std::vector<Pixel> all;
    for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < 32; ++x)
            all.push_back({x, y, 1, 2, 3, 0});
    pack(level, kAtfPackPlain, 0, 32, 32, 3, all, 32);
    EXPECT_EQ(level, Bytes(level.size(), 0));
}

} // namespace
} // namespace coreplayer
