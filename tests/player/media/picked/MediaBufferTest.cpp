// The media buffer's encodings, judged by outside readers: alpha kinds with
// alpha give PNG files PIL reads back exactly, the others JPEG files djpeg
// reads back close to the picture; the encoding runs once and reads stop at
// the data's end.

#include <cstdint>
#include <memory>
#include <vector>

#include "host/uikit/PlatformImage.h"
#include "player/media/picked/MediaBuffer.h"
#include "player/render/bitmap/StraightColour.h"
#include "tests/player/media/picked/PictureJudges.h"

namespace coreplayer {
namespace {

using Kind = host::PlatformImage::AlphaKind;

constexpr int32_t kWidth = 48;
constexpr int32_t kHeight = 32;

// A smooth picture whose alpha, where there is one, falls across it; the
// colours are premultiplied by it for the premultiplied kinds.
std::vector<uint32_t> gradient(bool premultiply)
{
    std::vector<uint32_t> pixels;
    for (int32_t y = 0; y < kHeight; ++y) {
        for (int32_t x = 0; x < kWidth; ++x) {
            const uint32_t alpha = 255 - uint32_t(x * 3);
            uint32_t r = uint32_t(x * 5), g = uint32_t(y * 7), b = uint32_t(128 + x - y);
            if (premultiply) {
                r = (r * alpha + 127) / 255;
                g = (g * alpha + 127) / 255;
                b = (b * alpha + 127) / 255;
            }
            pixels.push_back(alpha << 24 | r << 16 | g << 8 | b);
        }
    }
    return pixels;
}

std::vector<uint8_t> encoded(MediaBuffer& buffer)
{
    std::vector<uint8_t> bytes(buffer.availableSize());
    EXPECT_TRUE(buffer.read(bytes.data(), uint32_t(bytes.size()), 0));
    return bytes;
}

// RGBA of premultiplied words with the colour taken out of its alpha the
// way every file writer of the house does.
std::vector<uint8_t> straightRgba(const std::vector<uint32_t>& premultiplied)
{
    std::vector<uint8_t> out;
    for (uint32_t pixel : premultiplied) {
        const uint32_t straight = straightPixel(pixel);
        for (int32_t shift : {16, 8, 0, 24})
            out.push_back(uint8_t(straight >> shift));
    }
    return out;
}

TEST(MediaBufferTest, EachAlphaKindGetsItsEncodingAndReadsBack)
{
    struct Case {
        Kind kind;
        bool png;
    };
    const Case cases[] = {
        {Kind::kPremultipliedFirst, true}, {Kind::kPremultipliedLast, true}, {Kind::kFirst, true},
        {Kind::kLast, true},               {Kind::kOnly, true},              {Kind::kNone, false},
        {Kind::kNoneSkipFirst, false},     {Kind::kNoneSkipLast, false},
    };
    for (const Case& c : cases) {
        const bool premultiplied = c.kind == Kind::kPremultipliedFirst || c.kind == Kind::kPremultipliedLast;
        auto image = std::make_shared<host::PlatformImage>(kWidth, kHeight, c.kind, gradient(premultiplied));
        const std::vector<uint32_t> expected = image->premultipliedPixels();
        MediaBuffer buffer(image);
        EXPECT_EQ(buffer.availableSize(), 0u);
        EXPECT_FALSE(buffer.isLoaded());
        ASSERT_TRUE(buffer.load()) << int(c.kind);
        const std::vector<uint8_t> bytes = encoded(buffer);
        ASSERT_GT(bytes.size(), 4u);
        if (c.png) {
            EXPECT_EQ(bytes[0], 137) << int(c.kind);
            const vyr::test::JudgedPicture judged = vyr::test::pilDecodedPng(bytes);
            ASSERT_EQ(judged.width, kWidth);
            ASSERT_EQ(judged.height, kHeight);
            EXPECT_EQ(judged.rgba, straightRgba(expected)) << int(c.kind);
        } else {
            EXPECT_EQ(bytes[0] << 8 | bytes[1], 65496) << int(c.kind);
            const vyr::test::JudgedPicture judged = vyr::test::djpegDecoded(bytes);
            ASSERT_EQ(judged.width, kWidth);
            ASSERT_EQ(judged.height, kHeight);
            EXPECT_GE(vyr::test::psnr(judged.rgba, straightRgba(expected)), 38.0) << int(c.kind);
        }
    }
}

TEST(MediaBufferTest, EncodesOnceAndStopsReadsAtTheEnd)
{
    MediaBuffer buffer(std::make_shared<host::PlatformImage>(kWidth, kHeight, Kind::kNone, gradient(false)));
    ASSERT_TRUE(buffer.load());
    const uint32_t size = buffer.availableSize();
    const std::vector<uint8_t> first = encoded(buffer);
    // The image went with the first encoding: a second load only answers.
    EXPECT_TRUE(buffer.load());
    EXPECT_EQ(buffer.availableSize(), size);
    EXPECT_EQ(encoded(buffer), first);

    uint8_t byte = 0;
    EXPECT_TRUE(buffer.read(&byte, 1, size - 1));
    EXPECT_EQ(byte, 0xd9) << "the end-of-image marker's last byte";
    EXPECT_TRUE(buffer.read(&byte, 0, size));
    EXPECT_FALSE(buffer.read(&byte, 1, size));
    EXPECT_FALSE(buffer.read(&byte, 2, size - 1));
    EXPECT_FALSE(buffer.read(&byte, 1, UINT32_MAX));
}

TEST(MediaBufferTest, WithoutAnImageOrWithOneTheEncoderRefusesNothingLoads)
{
    MediaBuffer none(nullptr);
    EXPECT_FALSE(none.load());
    EXPECT_FALSE(none.isLoaded());
    EXPECT_EQ(none.availableSize(), 0u);

    // Wider than a JPEG file can say.
    const int32_t wide = 70000;
    MediaBuffer refused(std::make_shared<host::PlatformImage>(wide, 1, Kind::kNone, std::vector<uint32_t>(wide)));
    EXPECT_FALSE(refused.load());
    EXPECT_FALSE(refused.isLoaded());
    uint8_t byte;
    EXPECT_FALSE(refused.read(&byte, 1, 0));
}

} // namespace
} // namespace coreplayer
