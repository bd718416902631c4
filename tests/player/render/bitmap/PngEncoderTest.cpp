/*
 * Encodes premultiplied ARGB words as PNG and checks the files by two independent routes. libpng
 * decodes a file back to straight RGBA, which is compared with a separate calculation from the
 * source words. Where the row filters matter, the image data is inflated with zlib instead, since
 * the decoded pixels no longer show which filter was used. The source pixels come from a generator
 * with a fixed seed, so a failure repeats with the same data.
 */
#include "player/render/bitmap/PngEncoder.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstdint>
#include <random>
#include <vector>

namespace coreplayer {
namespace {

// A file whose header cannot be read leaves colourType at -1 and rgba empty, so the later
// comparisons fail too.
struct DecodedPng {
    uint32_t width = 0;
    uint32_t height = 0;
    int colourType = -1;
    std::vector<uint8_t> rgba;
};

// libpng reads the file back; its header tells the colour type the writer chose.
DecodedPng decodeWithLibpng(const std::vector<uint8_t>& file) {
    DecodedPng decoded;
    png_image image{};
    // libpng's simplified reader needs a zeroed structure with the version set before the first
    // call.
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) {
        ADD_FAILURE() << "libpng refuses the file: " << image.message;
        return decoded;
    }
    decoded.width = image.width;
    decoded.height = image.height;
    // This has to be read before the next line replaces the file's format with the requested one.
    // 6 is the PNG number for RGB with alpha and 2 for RGB. Only the alpha flag is looked at, so
    // grey or palette files would not be told apart from these.
    decoded.colourType = (image.format & PNG_FORMAT_FLAG_ALPHA) ? 6 : 2;
    image.format = PNG_FORMAT_RGBA;
    // PNG_IMAGE_SIZE depends on the format, so the buffer is sized after RGBA has been requested.
    // The row stride of 0 passed below means tightly packed rows.
    decoded.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, decoded.rgba.data(), 0, nullptr)) {
        ADD_FAILURE() << "libpng fails to decode: " << image.message;
    }
    return decoded;
}

std::vector<uint8_t> inflatedImageData(const std::vector<uint8_t>& file) {
    // Chunks start after the 8-byte signature. The data of successive IDAT chunks is joined first,
    // because together they form a single zlib stream.
    size_t at = 8;
    std::vector<uint8_t> stream;
    while (at + 8 <= file.size()) {
        uint32_t length = (uint32_t(file[at]) << 24) | (file[at + 1] << 16) | (file[at + 2] << 8) | file[at + 3];
        if (std::equal(file.begin() + at + 4, file.begin() + at + 8, "IDAT")) {
            stream.insert(stream.end(), file.begin() + at + 8, file.begin() + at + 8 + length);
        }
        // A chunk is a length, a type, its data and a checksum, so 12 bytes surround the data. An
        // IHDR with 13 data bytes moves the position from 8 to 33.
        at += 12 + length;
    }
    std::vector<uint8_t> raw(1 << 20);
    // uncompress takes the capacity here and returns the real size through the same variable. The
    // largest image inflated in these tests needs 12 * 129 = 1548 bytes, well within the buffer.
    uLongf rawSize = raw.size();
    EXPECT_EQ(uncompress(raw.data(), &rawSize, stream.data(), stream.size()), Z_OK);
    raw.resize(rawSize);
    return raw;
}

uint8_t expectedStraight(uint32_t colour, uint32_t alpha) {
    // Alpha 0 would divide by zero, so the colour passes through unchanged.
    if (alpha == 0 || alpha == 255) {
        return static_cast<uint8_t>(colour);
    }
    // A colour of 64 under alpha 128 gives 64 * 256 / 128 = 128. A colour equal to its alpha gives
    // 256, hence the cap at 255.
    return static_cast<uint8_t>(std::min<uint32_t>(colour * 256 / alpha, 255));
}

void expectDecodesTo(const DecodedPng& decoded, const std::vector<uint32_t>& pixels, bool hasAlpha) {
    // The size is asserted first so that the loop cannot read past the decoded data.
    ASSERT_EQ(decoded.rgba.size(), pixels.size() * 4);
    for (size_t i = 0; i < pixels.size(); ++i) {
        uint32_t pixel = pixels[i];
        // Without alpha the top byte of a word is ignored and the pixel is expected to be opaque.
        uint32_t alpha = hasAlpha ? pixel >> 24 : 255;
        uint8_t want[4] = {expectedStraight((pixel >> 16) & 0xFF, alpha), expectedStraight((pixel >> 8) & 0xFF, alpha),
                           expectedStraight(pixel & 0xFF, alpha), static_cast<uint8_t>(alpha)};
        for (int c = 0; c < 4; ++c) {
            ASSERT_EQ(decoded.rgba[i * 4 + c], want[c]) << "pixel " << i << " channel " << c;
        }
    }
}

// Premultiplied pixels with every alpha and colours no brighter than alpha,
// mixed with smooth runs so that every row filter has rows it wins.
std::vector<uint32_t> pngTestPixels(int width, int height, bool opaque) {
    std::mt19937 random(52);
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint32_t alpha = opaque ? 255 : (x * 7 + y * 3) & 0xFF;
            // Bands of four rows alternate between smooth and random: rows 0 to 3 are smooth, 4 to
            // 7 random.
            bool noisy = (y / 4) % 2 == 1;
            // The cap at alpha keeps each word a valid premultiplied colour.
            auto channel = [&](uint32_t smooth) { return std::min<uint32_t>(noisy ? random() & 0xFF : smooth & 0xFF, alpha); };
            pixels[static_cast<size_t>(y) * width + x] =
                (alpha << 24) | (channel(x * 2) << 16) | (channel(y * 3) << 8) | channel(x + y);
        }
    }
    return pixels;
}

TEST(PngEncoder, DecodesToTheStraightColoursOfItsPixelsAtEveryLevel) {
    struct Case {
        bool opaque;
        bool hasAlpha;
        bool fast;
        int colourType;
    };
    // Opaque pixels in a bitmap with alpha tell the modes apart: the full mode writes type 2, the
    // fast mode keeps type 6. A bitmap declared without alpha gets type 2 in both.
    const Case cases[] = {
        {false, true, false, 6}, {false, true, true, 6}, {true, true, false, 2},
        {true, true, true, 6},   {true, false, false, 2}, {true, false, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "opaque " << c.opaque << " alpha " << c.hasAlpha << " fast " << c.fast);
        std::vector<uint32_t> pixels = pngTestPixels(37, 23, c.opaque);
        std::vector<uint8_t> file = PngEncoder::encode({pixels.data(), 37, 23, 37, c.hasAlpha}, c.fast);
        DecodedPng decoded = decodeWithLibpng(file);
        EXPECT_EQ(decoded.width, 37u);
        EXPECT_EQ(decoded.height, 23u);
        EXPECT_EQ(decoded.colourType, c.colourType);
        expectDecodesTo(decoded, pixels, c.hasAlpha);
    }
}

TEST(PngEncoder, ReadsOnlyTheRectangleOfALargerBitmap) {
    std::vector<uint32_t> pixels = pngTestPixels(16, 8, false);
    // The rectangle starts at row 2, column 3 and is 5 x 4, while its rows lie 16 words apart.
    // Taking the width as the row distance would pick up the wrong pixels from the second row on.
    std::vector<uint8_t> file = PngEncoder::encode({pixels.data() + 16 * 2 + 3, 5, 4, 16, true}, false);
    DecodedPng decoded = decodeWithLibpng(file);
    std::vector<uint32_t> inside;
    for (int y = 2; y < 6; ++y) {
        inside.insert(inside.end(), pixels.begin() + y * 16 + 3, pixels.begin() + y * 16 + 8);
    }
    expectDecodesTo(decoded, inside, true);
}

TEST(PngEncoder, HalfTransparentGreyLeavesAsStraightGrey) {
    // 0x40 under alpha 0x80 is 64 * 256 / 128 = 128, so the grey leaves as 0x80.
    std::vector<uint32_t> pixels(4, 0x80404040);
    DecodedPng decoded = decodeWithLibpng(PngEncoder::encode({pixels.data(), 2, 2, 2, true}, false));
    ASSERT_EQ(decoded.rgba.size(), 16u);
    EXPECT_EQ(decoded.rgba[0], 0x80);
    EXPECT_EQ(decoded.rgba[3], 0x80);
}

TEST(PngEncoder, FastModeLeavesEveryRowUnfilteredAndFullModeFiltersSmoothRows) {
    const int width = 32;
    const int height = 12;
    std::vector<uint32_t> pixels = pngTestPixels(width, height, false);
    std::vector<uint8_t> fastRaw = inflatedImageData(PngEncoder::encode({pixels.data(), width, height, width, true}, true));
    std::vector<uint8_t> fullRaw = inflatedImageData(PngEncoder::encode({pixels.data(), width, height, width, true}, false));
    // Each row is one filter byte followed by 4 bytes per pixel, 129 in all. The size checks below
    // therefore also show that alpha was kept.
    const size_t stride = width * 4 + 1;
    ASSERT_EQ(fastRaw.size(), stride * height);
    ASSERT_EQ(fullRaw.size(), stride * height);
    bool anyFiltered = false;
    for (int y = 0; y < height; ++y) {
        EXPECT_EQ(fastRaw[y * stride], 0) << "row " << y;
        // PNG defines filters 0 to 4. The full mode may choose 0 for some rows, so the test asks
        // only that at least one row is filtered.
        EXPECT_LE(fullRaw[y * stride], 4) << "row " << y;
        anyFiltered |= fullRaw[y * stride] != 0;
    }
    EXPECT_TRUE(anyFiltered);
}

} // namespace
} // namespace coreplayer
