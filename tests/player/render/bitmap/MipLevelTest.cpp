// Smaller levels of a bitmap: which cores get one, the 2 x 2 box average
// from each source format, building on first lock down the chain, purging
// and rebuilding, the rebuild of changed parts, and their accounting.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "player/render/bitmap/BitmapCache.h"
#include "player/render/bitmap/MipLevelItem.h"
#include "player/render/bitmap/SBitmapCore.h"

namespace coreplayer {
namespace {

// A 32-bit core holding words row by row.
void fillWords(SBitmapCore& core, const std::vector<uint32_t>& words)
{
    // Pixels can be reached only between lockBits and unlockBits. Rows are copied one at a time
    // because rowBytes may exceed width times 4.
    core.lockBits();
    for (int32_t y = 0; y < core.height(); ++y)
        std::memcpy(core.pixels() + int64_t(y) * core.rowBytes(), &words[size_t(y) * size_t(core.width())],
                    size_t(core.width()) * 4);
    core.unlockBits();
}

// Locking a level is what builds its pixels, so calling this on a level that has none also
// triggers the build. The result is packed, without row padding.
std::vector<uint32_t> wordsOf(SBitmapCore& core)
{
    std::vector<uint32_t> out(size_t(core.width()) * size_t(core.height()));
    core.lockBits();
    for (int32_t y = 0; y < core.height(); ++y)
        std::memcpy(&out[size_t(y) * size_t(core.width())], core.pixels() + int64_t(y) * core.rowBytes(),
                    size_t(core.width()) * 4);
    core.unlockBits();
    return out;
}

TEST(MipLevelTest, OnlyEvenSidesOfTwoOrMoreGetALevel)
{
    // The cache is declared before the cores, so it outlives them and the levels that were made
    // with it.
    BitmapCache cache;
    struct Case {
        int32_t width;
        int32_t height;
        bool noLevels;
        bool made;
    };
    // 100 x 51 fails on its odd height, 1 x 2 on a width below two, and the first 2 x 2 only
    // because it was created with noLevels set.
    for (const Case c : {Case{100, 51, false, false}, Case{1, 2, false, false}, Case{2, 2, true, false},
                         Case{100, 50, false, true}, Case{2, 2, false, true}}) {
        SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height);
        SBitmapCore core;
        ASSERT_TRUE(core.createBits(bmArgb32, c.width, c.height, nullptr, false, c.noLevels));
        EXPECT_EQ(core.makeHalfLevel(cache) != nullptr, c.made);
    }
    SBitmapCore core;
    ASSERT_TRUE(core.createBits(bmArgb32, 100, 50, nullptr, false, false));
    SBitmapCore* level = core.makeHalfLevel(cache);
    ASSERT_NE(level, nullptr);
    // Asking again returns the level already made. It has 50 pixels of 4 bytes per row, hence 200,
    // and holds no memory until it is locked. Its height of 25 is odd, so the chain ends there.
    EXPECT_EQ(core.makeHalfLevel(cache), level);
    EXPECT_EQ((std::vector<int32_t>{level->width(), level->height(), level->rowBytes()}),
              (std::vector<int32_t>{50, 25, 200}));
    EXPECT_EQ(level->parentLevel(), &core);
    EXPECT_FALSE(level->hasBits());
    EXPECT_EQ(level->makeHalfLevel(cache), nullptr);
}

TEST(MipLevelTest, EachChannelIsTheTruncatedMeanOfFour)
{
    BitmapCache cache;
    struct Case {
        const char* name;
        std::vector<uint32_t> block; // 2 x 2, row by row
        uint32_t result;
    };
    // Sums are truncated, not rounded: alpha 255 + 0 + 255 + 0 is 510, and 510 / 4 gives 127, or
    // 0x7f. In the mixed block the alphas 0x10 to 0x13 sum to 70, which gives 17, or 0x11. White
    // sums to 1020 per channel and must return to 255 without spilling into its neighbour.
    const Case cases[] = {
        {"two opaque blue, two transparent", {0xff0000ff, 0, 0xff0000ff, 0}, 0x7f00007f},
        {"mixed", {0x10203040, 0x11213141, 0x12223242, 0x13233343}, 0x11213141},
        {"opaque white", {0xffffffff, 0xffffffff, 0xffffffff, 0xffffffff}, 0xffffffff},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SBitmapCore core;
        ASSERT_TRUE(core.createBits(bmArgb32, 2, 2, nullptr, false, false));
        fillWords(core, c.block);
        EXPECT_EQ(wordsOf(*core.makeHalfLevel(cache)), std::vector<uint32_t>{c.result});
    }
}

TEST(MipLevelTest, SixteenBitAndIndexedSourcesHalveAsWords)
{
    BitmapCache cache;
    SBitmapCore rgb555;
    ASSERT_TRUE(rgb555.createBits(bmRgb555, 2, 2, nullptr, false, false));
    rgb555.lockBits();
    // A red of 0x7c00 widens to 255, so the two red and two black pixels average to 510 / 4 = 127.
    // Alpha stays 255 because this format has none of its own.
    const uint16_t red[4] = {0x7c00, 0x7c00, 0x0000, 0x0000};
    std::memcpy(rgb555.pixels(), red, 4);
    std::memcpy(rgb555.pixels() + rgb555.rowBytes(), red + 2, 4);
    rgb555.unlockBits();
    EXPECT_EQ(wordsOf(*rgb555.makeHalfLevel(cache)), std::vector<uint32_t>{0xff7f0000});

    BitmapPalette palette;
    palette.count = 2;
    palette.colors[0] = 0xff00ff00;
    palette.colors[1] = 0x80000080;
    SBitmapCore indexed;
    ASSERT_TRUE(indexed.createBits(bmIndexed8, 2, 2, &palette, false, false));
    indexed.lockBits();
    // One pixel uses entry 0 and three use entry 1. Alpha is (255 + 3 * 128) / 4 = 159, green 255
    // / 4 = 63 and blue 3 * 128 / 4 = 96, which is 0x9f003f60. The colours are averaged, not the
    // indices.
    indexed.pixels()[0] = 0;
    indexed.pixels()[1] = 1;
    indexed.pixels()[indexed.rowBytes()] = 1;
    indexed.pixels()[indexed.rowBytes() + 1] = 1;
    indexed.unlockBits();
    EXPECT_EQ(wordsOf(*indexed.makeHalfLevel(cache)), std::vector<uint32_t>{0x9f003f60});
}

// A 4 x 4 gradient: locking the deepest level builds the one above it
// first, both are accounted, and a purged level is built again.
TEST(MipLevelTest, LevelsAreBuiltOnLockAccountedPurgedAndRebuilt)
{
    BitmapCache cache;
    SBitmapCore core;
    ASSERT_TRUE(core.createBits(bmArgb32, 4, 4, nullptr, false, false));
    std::vector<uint32_t> words;
    for (uint32_t i = 0; i < 16; ++i)
        words.push_back(0xff000000 | i * 8);
    fillWords(core, words);
    SBitmapCore* half = core.makeHalfLevel(cache);
    SBitmapCore* quarter = half->makeHalfLevel(cache);
    ASSERT_NE(quarter, nullptr);
    // Blues 0 8 / 32 40 -> 20, 16 24 / 48 56 -> 36, 64 .. -> 84, 100.
    EXPECT_EQ(wordsOf(*quarter), std::vector<uint32_t>{0xff000000 | (20 + 36 + 84 + 100) / 4});
    EXPECT_EQ(wordsOf(*half), (std::vector<uint32_t>{0xff000014, 0xff000024, 0xff000054, 0xff000064}));
    EXPECT_EQ(cache.count(MipLevelItem::kCategory), 2u);
    // The 2 x 2 level takes 16 bytes and the 1 x 1 level 4. The pixels of the full-size core are
    // not counted in this category.
    EXPECT_EQ(cache.bytes(MipLevelItem::kCategory), 16u + 4u);

    // Purging frees the pixels but keeps the level object, so the same pointer can be locked
    // again. Its last word comes from blues 80, 88, 112 and 120, whose mean is 100.
    half->cacheItem()->purge();
    EXPECT_FALSE(half->hasBits());
    EXPECT_EQ(wordsOf(*half)[3], 0xff000064u);

    // A change of the top pixel row reaches the levels that hold pixels.
    words[0] = 0xff0000f8;
    fillWords(core, words);
    // The levels are told after the new words are in place, so what they rebuild comes from the
    // new pixels. The first blue becomes 328 / 4 = 82, its neighbour keeps 36, and the quarter
    // level follows with 302 / 4 = 75.
    core.invalidateLevels(SRECT{0, 0, 0, 0});
    EXPECT_EQ(wordsOf(*half)[0], 0xff000000u | (248 + 8 + 32 + 40) / 4);
    EXPECT_EQ(wordsOf(*half)[1], 0xff000024u);
    EXPECT_EQ(wordsOf(*quarter)[0], 0xff000000u | ((248 + 8 + 32 + 40) / 4 + 36 + 84 + 100) / 4);

    // Dropping the chain also takes both levels out of the cache's count. The pointers half and
    // quarter are not used after this.
    core.dropLevels();
    EXPECT_EQ(core.halfLevel(), nullptr);
    EXPECT_EQ(cache.count(MipLevelItem::kCategory), 0u);
}

} // namespace
} // namespace coreplayer
