// A smaller level of a bitmap character decoded straight from its tag
// while nothing above it has pixels, without the full-size pixels ever
// being made: a lossless tag's the same words as halving the decoded bitmap
// down to it, in every format the tag may hold and at reductions of 2 to
// 16; JPEG data what libjpeg's own scaled decode makes of it, its alpha
// plane averaged over each block.

#include <gtest/gtest.h>

#include <vector>

#include <jpeglib.h>

#include "BitmapTagFixture.h"
#include "player/render/bitmap/BitmapFormat.h"
#include "player/render/bitmap/BitsBuilder.h"
#include "player/render/bitmap/JpegEncoder.h"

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

constexpr int32_t kJpegWidth = 48;
constexpr int32_t kJpegHeight = 32;

Bytes jpegOfRamps()
{
    std::vector<uint32_t> pixels;
    for (int32_t y = 0; y < kJpegHeight; ++y)
        for (int32_t x = 0; x < kJpegWidth; ++x)
            pixels.push_back(0xff000000u | uint32_t(x * 5) << 16 | uint32_t(y * 7) << 8 | uint32_t((x * y) & 0xff));
    return JpegEncoder::encode({pixels.data(), kJpegWidth, kJpegHeight, kJpegWidth, false}, 90);
}

// libjpeg's decode of the file scaled by 1 / reduction, as opaque words.
std::vector<uint32_t> libjpegScaled(const Bytes& file, int32_t reduction)
{
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, file.data(), file.size());
    jpeg_read_header(&info, TRUE);
    info.scale_num = 1;
    info.scale_denom = unsigned(reduction);
    info.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&info);
    std::vector<uint32_t> words(size_t(info.output_width) * info.output_height);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = reinterpret_cast<JSAMPROW>(words.data() + size_t(info.output_scanline) * info.output_width);
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    for (uint32_t& word : words)
        word |= 0xff000000u;
    return words;
}

Bytes alphaPlane()
{
    Bytes alphas;
    for (int32_t y = 0; y < kJpegHeight; ++y)
        for (int32_t x = 0; x < kJpegWidth; ++x)
            alphas.push_back(uint8_t((x * 11 + y * 3) & 0xff));
    return alphas;
}

// The words with the plane's truncated block means as alpha, colours
// clamped to it.
std::vector<uint32_t> withReducedAlpha(std::vector<uint32_t> words, const Bytes& alphas, int32_t reduction)
{
    const int32_t width = kJpegWidth / reduction;
    for (size_t i = 0; i < words.size(); ++i) {
        const int32_t x = int32_t(i) % width;
        const int32_t y = int32_t(i) / width;
        int32_t sum = 0;
        for (int32_t j = 0; j < reduction; ++j)
            for (int32_t k = 0; k < reduction; ++k)
                sum += alphas[size_t((y * reduction + j) * kJpegWidth + x * reduction + k)];
        const uint32_t alpha = uint32_t(sum / (reduction * reduction));
        uint32_t word = alpha << 24;
        for (int32_t shift = 0; shift < 24; shift += 8)
            word |= std::min(words[i] >> shift & 0xff, alpha) << shift;
        words[i] = word;
    }
    return words;
}

TEST(ReducedLevelDecodeTest, JpegDataDecodesScaledDownByTheLibrary)
{
    const Bytes jpeg = jpegOfRamps();
    ASSERT_FALSE(jpeg.empty());
    for (const bool withAlpha : {false, true}) {
        for (const int32_t depth : {1, 2, 3}) {
            SCOPED_TRACE(testing::Message() << (withAlpha ? "tag 35" : "tag 21") << ", a factor of " << (1 << depth));
            Bytes body;
            if (withAlpha)
                appendU32(body, uint32_t(jpeg.size()));
            appendBytes(body, jpeg);
            if (withAlpha)
                appendBytes(body, zlibCompress(alphaPlane()));
            TestBitmapHost host;
            CharacterCore reduced(makeTag(withAlpha ? kTagImageWithAlpha : kTagImage, body));
            buildCharacterBits(*reduced.core, host, nullptr, true);
            ASSERT_FALSE(reduced.core->hasBits());
            SBitmapCore* level = levelBelow(*reduced.core, host, depth);
            ASSERT_NE(level, nullptr);
            const std::vector<uint32_t> scaled = libjpegScaled(jpeg, 1 << depth);
            EXPECT_EQ(levelWords(*level), withAlpha ? withReducedAlpha(scaled, alphaPlane(), 1 << depth) : scaled);
            EXPECT_EQ(level->hasAlpha(), withAlpha);
            EXPECT_FALSE(reduced.core->hasBits()) << "the full-size bitmap is never decoded";
        }
    }
}

} // namespace
} // namespace coreplayer
