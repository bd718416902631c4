// A smaller level of a lossless bitmap character decoded straight from its
// tag while nothing above it has pixels: the same words as halving the
// decoded bitmap down to it, in every format the tag may hold and at
// reductions of 2 to 16, without the full-size pixels ever being made.

#include <gtest/gtest.h>

#include <vector>

#include "BitmapTagFixture.h"
#include "player/render/bitmap/BitmapFormat.h"
#include "player/render/bitmap/BitsBuilder.h"

namespace coreplayer {
namespace {

using namespace bitmaptest;

Bytes patternRows(int32_t rowBytes, int32_t height)
{
    Bytes rows(size_t(rowBytes) * size_t(height));
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = uint8_t(i * 37 + (i / size_t(rowBytes)) * 11);
    return rows;
}

Bytes losslessTag(uint32_t code, uint32_t format, int32_t side)
{
    const bool withAlpha = code == kTagLosslessWithAlpha;
    Bytes raw;
    if (format == bmIndexed8)
        raw = patternRows(withAlpha ? 4 : 3, 256);
    appendBytes(raw, patternRows(int32_t(rowBytesFor(format, side)), side));
    return makeTag(code, losslessBody(format, uint32_t(side), uint32_t(side), format == bmIndexed8 ? 255 : -1,
                                      zlibCompress(raw)));
}

// The level depth halvings below the core, made in the host's cache.
SBitmapCore* levelBelow(SBitmapCore& core, TestBitmapHost& host, int32_t depth)
{
    SBitmapCore* level = &core;
    for (int32_t i = 0; i < depth && level; ++i)
        level = level->makeHalfLevel(host.cache);
    return level;
}

std::vector<uint32_t> levelWords(SBitmapCore& level)
{
    std::vector<uint32_t> words;
    level.lockBits();
    for (int32_t y = 0; level.pixels() && y < level.height(); ++y)
        for (int32_t x = 0; x < level.width(); ++x)
            words.push_back(SBitmapCore::wordOf(bmArgb32, level.pixels() + int64_t(y) * level.rowBytes(), x, nullptr));
    level.unlockBits();
    return words;
}

TEST(ReducedLevelDecodeTest, ALevelDecodesStraightFromTheTagAsHalvingWould)
{
    struct Case {
        const char* name;
        uint32_t code;
        uint32_t format;
        int32_t side;
        int32_t depth;
    };
    const Case cases[] = {
        {"32-bit with alpha, a factor of 8", kTagLosslessWithAlpha, bmArgb32, 16, 3},
        {"32-bit, a factor of 2", kTagLossless, bmArgb32, 8, 1},
        {"16-bit, a factor of 4", kTagLossless, bmRgb555, 16, 2},
        {"8-bit palette, a factor of 8", kTagLosslessWithAlpha, bmIndexed8, 16, 3},
        // Three levels down decoded, the fourth halved from it.
        {"32-bit, a factor of 16", kTagLossless, bmArgb32, 32, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestBitmapHost host;
        CharacterCore halved(losslessTag(c.code, c.format, c.side));
        buildCharacterBits(*halved.core, host, nullptr, false);
        ASSERT_TRUE(halved.core->hasBits());
        SBitmapCore* fromHalving = levelBelow(*halved.core, host, c.depth);
        ASSERT_NE(fromHalving, nullptr);
        const std::vector<uint32_t> expected = levelWords(*fromHalving);

        CharacterCore reduced(losslessTag(c.code, c.format, c.side));
        buildCharacterBits(*reduced.core, host, nullptr, true);
        ASSERT_FALSE(reduced.core->hasBits());
        SBitmapCore* level = levelBelow(*reduced.core, host, c.depth);
        ASSERT_NE(level, nullptr);
        EXPECT_EQ(levelWords(*level), expected);
        EXPECT_EQ(level->hasAlpha(), c.code == kTagLosslessWithAlpha);
        EXPECT_FALSE(reduced.core->hasBits());
        EXPECT_FALSE(reduced.core->halfLevel()->hasBits() && c.depth > 1);
    }
}

// A stream cut short decodes no level: the level is halved from the bitmap
// once that is decoded, as it would be without the reduced decode.
TEST(ReducedLevelDecodeTest, ADamagedStreamFallsBackToHalving)
{
    TestBitmapHost host;
    Bytes tag = losslessTag(kTagLossless, bmArgb32, 16);
    CharacterCore reduced(tag);
    buildCharacterBits(*reduced.core, host, nullptr, true);
    // The zlib stream's last bytes go; the tag's length stays as it was.
    for (size_t i = tag.size() - 40; i < tag.size(); ++i)
        reduced.bytes[i] = 0;
    SBitmapCore* level = levelBelow(*reduced.core, host, 3);
    ASSERT_NE(level, nullptr);
    level->lockBits();
    level->unlockBits();
    EXPECT_TRUE(reduced.core->hasBits());
}

} // namespace
} // namespace coreplayer
