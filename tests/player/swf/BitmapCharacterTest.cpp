// Bitmap characters of a built movie: defined with their size only, decoded
// through the player's cache when first drawn, to the pixels PIL decodes
// from the same images; the movie's JPEG tables serve tag 6, and a tag that
// is malformed stops the movie when it is defined.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "player/core/player/CorePlayer.h"
#include "player/display/SCharacter.h"
#include "player/render/bitmap/BitmapCache.h"
#include "player/render/bitmap/CharacterImageItem.h"
#include "player/render/bitmap/OracleImages.h"
#include "player/render/bitmap/SBitmapCore.h"
#include "player/swf/TagTestSupport.h"
#include "tools/swf/MovieDescription.h"
#include "tools/swf/MovieWriter.h"

namespace coreplayer::test {
namespace {

using bitmaptest::coreWord;
using bitmaptest::OracleImage;
using bitmaptest::oracleFile;
using bitmaptest::oracleImage;

uint32_t straightWord(const uint8_t* rgba, uint32_t alpha)
{
    return alpha << 24 | uint32_t(rgba[0]) << 16 | uint32_t(rgba[1]) << 8 | rgba[2];
}

// Every pixel equal to PIL's; opaque data carries no alpha of its own.
void expectPilPixels(SBitmapCore& core, const std::string& name, bool withAlpha)
{
    SCOPED_TRACE(name);
    const OracleImage expected = oracleImage(name + ".rgba");
    ASSERT_GT(expected.width, 0) << "no judge pixels";
    ASSERT_EQ(core.width(), expected.width);
    ASSERT_EQ(core.height(), expected.height);
    core.lockBits();
    int mismatches = 0;
    for (int32_t y = 0; y < expected.height; ++y) {
        for (int32_t x = 0; x < expected.width; ++x) {
            const uint8_t* want = expected.at(x, y, 4);
            const uint32_t mask = withAlpha ? 0xffffffffu : 0x00ffffffu;
            const uint32_t got = coreWord(core, x, y) & mask;
            if (got != (straightWord(want, want[3]) & mask) && ++mismatches <= 5)
                ADD_FAILURE() << "at " << x << "," << y << std::hex << ": " << got;
        }
    }
    core.unlockBits();
}

// Within the decoders' JPEG tolerance of PIL.
void expectPilJpegPixels(SBitmapCore& core, const std::string& name)
{
    SCOPED_TRACE(name);
    const OracleImage expected = oracleImage(name + ".rgba");
    ASSERT_GT(expected.width, 0) << "no judge pixels";
    bitmaptest::expectJpegClose(core, expected, false);
}

class BitmapCharacterTest : public TagFixture {
protected:
    // A movie described over the images PIL wrote, played to its end.
    ScriptPlayer* play(const std::string& text)
    {
        const auto described = swfbuild::MovieDescription::build("bitmaps.swfd", text, VYR_RENDER_TEST_IMAGES);
        ScriptPlayer* movie = arrive(swfbuild::MovieWriter::write(described.movie));
        dispatchAll(*movie);
        return movie;
    }

    static SBitmapCore& coreOf(ScriptPlayer* movie, uint16_t id)
    {
        const SCharacter* record = movie->findCharacter(id);
        EXPECT_NE(record, nullptr) << id;
        EXPECT_NE(record->bitmapCore, nullptr) << id;
        return *record->bitmapCore;
    }
};

TEST_F(BitmapCharacterTest, BitmapsDecodeLazilyThroughThePlayersCache)
{
    Bytes tables, abbreviated;
    bitmaptest::splitJpegTables(oracleFile("jpeg_444.jpg"), tables, abbreviated);
    abbreviated.insert(abbreviated.begin(), {4, 0});
    ScriptPlayer* movie = play("movie version 10\n"
                               "bitmap 1 lossless format 5 png \"png_rgb.png\"\n"
                               "bitmap 2 lossless version 2 png \"png_rgba.png\"\n"
                               "bitmap 3 file \"jpeg_420.jpg\"\n"
                               "tag 8 " + hexOperand(tables) + "\n"
                               "tag 6 " + hexOperand(abbreviated) + "\n"
                               "bitmap 5 lossless solid 3 2 #ff8000\n");
    ASSERT_FALSE(player->life().aborting);
    BitmapCache& cache = player->bitmapCache();

    // Defined with the size their headers give, nothing decoded yet.
    const struct {
        uint16_t id;
        int32_t width;
        int32_t height;
        bool alpha;
    } defined[] = {{1, 37, 21, false}, {2, 40, 33, true}, {3, 64, 48, false}, {4, 50, 30, false}, {5, 3, 2, false}};
    for (const auto& d : defined) {
        SBitmapCore& core = coreOf(movie, d.id);
        EXPECT_FALSE(core.hasBits()) << d.id;
        EXPECT_EQ(core.width(), d.width) << d.id;
        EXPECT_EQ(core.height(), d.height) << d.id;
        EXPECT_NE(core.cacheItem(), nullptr) << d.id;
    }
    EXPECT_EQ(cache.count(CharacterImageItem::kCategory), 0u);

    // The first use decodes, as a bitmap fill asks.
    for (const auto& d : defined) {
        SBitmapCore& core = coreOf(movie, d.id);
        EXPECT_TRUE(core.ensureBits()->hasBits()) << d.id;
        EXPECT_EQ(core.hasAlpha(), d.alpha) << d.id;
    }
    EXPECT_EQ(cache.count(CharacterImageItem::kCategory), 5u);
    expectPilPixels(coreOf(movie, 1), "png_rgb", false);
    expectPilPixels(coreOf(movie, 2), "png_rgba", true);
    expectPilJpegPixels(coreOf(movie, 3), "jpeg_420");
    expectPilJpegPixels(coreOf(movie, 4), "jpeg_444");
    SBitmapCore& small = coreOf(movie, 5);
    small.lockBits();
    EXPECT_EQ(coreWord(small, 2, 1) & 0xffffff, 0xff8000u) << "a tag in the short header form";
    small.unlockBits();

    // Purged by the cache, then decoded again on the next lock.
    EXPECT_GT(cache.purgeOlderThan(BitmapCache::kPurgeAll), 0u);
    EXPECT_FALSE(coreOf(movie, 2).hasBits());
    EXPECT_EQ(cache.count(CharacterImageItem::kCategory), 0u);
    expectPilPixels(coreOf(movie, 2), "png_rgba", true);
    expectPilJpegPixels(coreOf(movie, 4), "jpeg_444");
    movie->release();
}

TEST_F(BitmapCharacterTest, AnAlphaOffsetPastTheTagStopsTheMovieAtItsDefinition)
{
    ScriptPlayer* movie = play("movie version 10\nbitmap 1 jpeg version 3 alpha_offset 99999 solid 8 8 #00ff00\n");
    EXPECT_TRUE(player->life().aborting);
    EXPECT_FALSE(coreOf(movie, 1).hasBits());
    movie->release();
}

TEST_F(BitmapCharacterTest, Tag6WithoutTablesFailsWithoutStoppingTheMovie)
{
    Bytes tables, abbreviated;
    bitmaptest::splitJpegTables(oracleFile("jpeg_444.jpg"), tables, abbreviated);
    abbreviated.insert(abbreviated.begin(), {4, 0});
    ScriptPlayer* movie = play("movie version 10\ntag 6 " + hexOperand(abbreviated) + "\n");
    EXPECT_FALSE(player->life().aborting);
    SBitmapCore& core = coreOf(movie, 4);
    EXPECT_FALSE(core.ensureBits()->hasBits());
    EXPECT_EQ(player->bitmapCache().count(CharacterImageItem::kCategory), 0u);
    movie->release();
}

// A movie loaded again in place reads its own tables: a reset drops the old
// ones, and with them the old image they were read from.
TEST_F(BitmapCharacterTest, AMovieReloadedInPlaceDecodesTag6WithItsOwnTables)
{
    const auto movieOf = [](const std::string& image) {
        Bytes tables, abbreviated;
        bitmaptest::splitJpegTables(oracleFile(image + ".jpg"), tables, abbreviated);
        abbreviated.insert(abbreviated.begin(), {4, 0});
        return describedMovieBytes("movie version 10\ntag 8 " + hexOperand(tables) + "\ntag 6 " + hexOperand(abbreviated) + "\n");
    };
    const uint64_t charged = gc->dependentMemory(1);
    ScriptPlayer* movie = arrive(movieOf("jpeg_444"));
    dispatchAll(*movie);
    ASSERT_NE(movie->jpegTablesDecoder(), nullptr);

    movie->reset();
    EXPECT_EQ(movie->jpegTablesDecoder(), nullptr);
    EXPECT_EQ(gc->dependentMemory(1), charged) << "nothing holds the old image";

    const Bytes second = movieOf("jpeg_420");
    movie->receiveBytes(second.data(), static_cast<int32_t>(second.size()), true);
    dispatchAll(*movie);
    ASSERT_FALSE(player->life().aborting);
    expectPilJpegPixels(coreOf(movie, 4), "jpeg_420");
    movie->release();
}

} // namespace
} // namespace coreplayer::test
