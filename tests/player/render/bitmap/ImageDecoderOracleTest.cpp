// PNG, GIF and JPEG images that PIL wrote, decoded through image tags and
// compared with the pixels PIL decodes from the same files: PNG and GIF
// exactly after premultiplication, JPEG within 2 per channel and 0.5 on
// average, reduced JPEG decodes too.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "BitmapTagFixture.h"
#include "OracleImages.h"
#include "player/render/bitmap/BitsBuilder.h"
#include "player/render/bitmap/decode/JpegDecoder.h"

namespace coreplayer {
namespace {

using namespace bitmaptest;

// PIL's straight pixel as the premultiplied word the decoders store.
uint32_t premultipliedWord(const uint8_t* rgba)
{
    // The products are cut, not rounded: 255 at alpha 128 gives 32640 >> 8 = 127. Opaque pixels
    // skip the step because 255 * 255 >> 8 would darken white to 254, and alpha 0 drops whatever
    // colour the file kept under it.
    const uint32_t a = rgba[3];
    if (a == 0)
        return 0;
    uint32_t r = rgba[0], g = rgba[1], b = rgba[2];
    if (a < 255) {
        r = r * a >> 8;
        g = g * a >> 8;
        b = b * a >> 8;
    }
    return a << 24 | r << 16 | g << 8 | b;
}

// Decodes the file through a tag 21 into a character core.
struct OracleDecode {
    explicit OracleDecode(const std::string& file) : character(makeTag(kTagImage, oracleFile(file)))
    {
        // The last argument, false, has the bits decoded here, so callers can check hasBits()
        // straight away. The host is declared before the character and is therefore destroyed
        // after it.
        buildCharacterBits(*character.core, host, nullptr, false);
    }
    TestBitmapHost host;
    CharacterCore character;
};

// A failed ASSERT returns from this helper alone, so the calling loop still goes on to its next
// image.
void expectExactly(const std::string& name, const std::string& extension)
{
    SCOPED_TRACE(name);
    const OracleImage expected = oracleImage(name + ".rgba");
    ASSERT_GT(expected.width, 0) << "no oracle pixels";
    OracleDecode decode(name + extension);
    SBitmapCore& core = *decode.character.core;
    ASSERT_TRUE(core.hasBits());
    ASSERT_EQ(core.width(), expected.width);
    ASSERT_EQ(core.height(), expected.height);
    EXPECT_EQ(decode.host.cache.count(1), 1u);
    // Between lock and unlock only non-fatal failures are raised; an ASSERT here would return with
    // the core still locked.
    core.lockBits();
    int mismatches = 0;
    for (int32_t y = 0; y < expected.height; ++y) {
        for (int32_t x = 0; x < expected.width; ++x) {
            const uint32_t want = premultipliedWord(expected.at(x, y, 4));
            const uint32_t got = coreWord(core, x, y);
            // The counter moves on mismatches alone, and after the fifth the rest stay silent, so
            // a wholly wrong image doesn't flood the log.
            if (want != got && ++mismatches <= 5)
                ADD_FAILURE() << std::hex << "at " << std::dec << x << "," << y << std::hex << ": " << got
                              << " instead of " << want;
        }
    }
    core.unlockBits();
}

void expectClose(SBitmapCore& core, const OracleImage& expected, const char* what)
{
    SCOPED_TRACE(what);
    expectJpegClose(core, expected, true);
}

TEST(ImageDecoderOracleTest, PngColourTypesAndDepths)
{
    const char* const names[] = {
        "png_rgb",      "png_rgba",     "png_gray",         "png_gray_alpha", "png_gray1",
        "png_palette8", "png_palette4", "png_palette2",     "png_palette1",   "png_palette_trns",
        "png_rgb_key",  "png_gray_key", "png_split_idat",
    };
    for (const char* name : names)
        expectExactly(name, ".png");
}

TEST(ImageDecoderOracleTest, GifFirstImagesWithTransparencyAndInterlace)
{
    const char* const names[] = {"gif_plain", "gif_interlaced", "gif_transparent", "gif_animated"};
    for (const char* name : names)
        expectExactly(name, ".gif");
    // Equal words don't prove the core's alpha flag, so it is checked apart, once for an image
    // with transparency and once for one without.
    OracleDecode transparent("gif_transparent.gif");
    EXPECT_TRUE(transparent.character.core->hasAlpha());
    OracleDecode plain("gif_plain.gif");
    EXPECT_FALSE(plain.character.core->hasAlpha());
}

TEST(ImageDecoderOracleTest, JpegBaselineProgressiveSubsampledAndGrey)
{
    const char* const names[] = {"jpeg_420", "jpeg_444", "jpeg_progressive", "jpeg_gray", "jpeg_blocky"};
    for (const char* name : names) {
        OracleDecode decode(std::string(name) + ".jpg");
        ASSERT_TRUE(decode.character.core->hasBits()) << name;
        expectClose(*decode.character.core, oracleImage(std::string(name) + ".rgba"), name);
    }
}

TEST(ImageDecoderOracleTest, ReducedJpegDecodes)
{
    for (const char* name : {"jpeg_420", "jpeg_444", "jpeg_gray"}) {
        for (int32_t reduction : {2, 4, 8}) {
            const std::string what = std::string(name) + " at 1/" + std::to_string(reduction);
            const Bytes data = oracleFile(std::string(name) + ".jpg");
            // The reduction is an argument of decode(), so this test drives the decoder itself
            // instead of going through a tag. The stream is attached first, then open() must
            // succeed before decode().
            SwfStream stream;
            stream.attachRaw(data.data(), 0, int32_t(data.size()));
            JpegDecoder decoder;
            bool notJpeg = true;
            ASSERT_TRUE(decoder.open(stream, notJpeg)) << what;
            SBitmapCore core;
            ASSERT_TRUE(decoder.decode(core, notJpeg, 0, reduction)) << what;
            // The reference is a separate file per reduction, jpeg_420.r2.rgba for example,
            // because the reduced image has its own pixels.
            expectClose(core, oracleImage(std::string(name) + ".r" + std::to_string(reduction) + ".rgba"),
                        what.c_str());
        }
    }
}

TEST(ImageDecoderOracleTest, CmykFromPilsSamples)
{
    const OracleImage cmyk = oracleImage("jpeg_cmyk.cmyk");
    OracleDecode decode("jpeg_cmyk.jpg");
    SBitmapCore& core = *decode.character.core;
    ASSERT_TRUE(core.hasBits());
    ASSERT_EQ(core.width(), cmyk.width);
    core.lockBits();
    // The largest error is gathered over the whole image and judged once after the unlock, which
    // leaves one failure at most and no early exit from the locked stretch.
    int worst = 0;
    for (int32_t y = 0; y < cmyk.height; ++y) {
        for (int32_t x = 0; x < cmyk.width; ++x) {
            const uint8_t* ink = cmyk.at(x, y, 4);
            // The library hands over inverted inks: 255 means none.
            const uint32_t black = 255u - ink[3];
            const uint32_t got = coreWord(core, x, y);
            for (int c = 0; c < 3; ++c) {
                // Cyan, magenta and yellow give red, green and blue. The expression divides by 255
                // with rounding: no ink at all makes 255 * 255 = 65025, then (65025 + 254 + 1) /
                // 256 = 255, where a plain division by 256 would stop at 254.
                const uint32_t product = (255u - ink[c]) * black;
                const int want = int((product + product / 256 + 1) / 256);
                worst = std::max(worst, std::abs(int(got >> (16 - 8 * c) & 0xff) - want));
            }
        }
    }
    core.unlockBits();
    EXPECT_LE(worst, 2);
}

} // namespace
} // namespace coreplayer
