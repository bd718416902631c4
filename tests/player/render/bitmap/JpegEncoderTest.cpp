/*
 * Encodes small premultiplied surfaces as JPEG and has libjpeg read the result back. The round
 * trip builds colour ramps, encodes them at quality 95 and compares the decoded bytes with the
 * straight colours worked out from the same ramps. A second test feeds sizes that must yield an
 * empty file.
 */
#include "player/render/bitmap/JpegEncoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace coreplayer {
namespace {

struct DecodedJpeg {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
};

// libjpeg's standard error manager exits the process on a fatal error, so this helper expects a
// complete file.
DecodedJpeg decodeWithLibjpeg(const std::vector<uint8_t>& file) {
    DecodedJpeg decoded;
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, file.data(), file.size());
    jpeg_read_header(&info, TRUE);
    // jpeg_read_header() fills in a default output colour space and jpeg_start_decompress() acts
    // on it, so the override has to stand between the two.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    decoded.width = static_cast<int>(info.output_width);
    decoded.height = static_cast<int>(info.output_height);
    decoded.rgb.resize(static_cast<size_t>(decoded.width) * decoded.height * 3);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = decoded.rgb.data() + static_cast<size_t>(info.output_scanline) * decoded.width * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return decoded;
}

// Smooth colour ramps, as a photograph is at the scale of a JPEG block.
std::vector<uint32_t> jpegRampPixels(int width, int height, uint32_t alpha) {
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Scaling by alpha last keeps the colour at or below alpha, as premultiplied pixels
            // require. At x = 32 of 64 and alpha 128, red is 127 and is stored as 127 * 128 / 255
            // = 63.
            uint32_t red = (x * 255 / width) * alpha / 255;
            uint32_t green = (y * 255 / height) * alpha / 255;
            uint32_t blue = ((x + y) * 127 / (width + height)) * alpha / 255;
            pixels[static_cast<size_t>(y) * width + x] = (alpha << 24) | (red << 16) | (green << 8) | blue;
        }
    }
    return pixels;
}

TEST(JpegEncoder, DecodesToTheStraightColoursWithinTheCodecsError) {
    for (uint32_t alpha : {255u, 0x80u}) {
        SCOPED_TRACE(alpha);
        const int width = 64;
        const int height = 48;
        std::vector<uint32_t> pixels = jpegRampPixels(width, height, alpha);
        DecodedJpeg decoded = decodeWithLibjpeg(JpegEncoder::encode({pixels.data(), width, height, width, true}, 95));
        ASSERT_EQ(decoded.width, width);
        ASSERT_EQ(decoded.height, height);
        for (size_t i = 0; i < pixels.size(); ++i) {
            for (int c = 0; c < 3; ++c) {
                uint32_t stored = (pixels[i] >> (16 - 8 * c)) & 0xFF;
                // Undoes the premultiplication: a stored 63 at alpha 128 becomes 63 * 256 / 128 =
                // 126. The clamp is for a colour equal to alpha, where 128 would give 256.
                int straight = alpha == 255 ? int(stored) : std::min<int>(int(stored * 256 / alpha), 255);
                ASSERT_NEAR(decoded.rgb[i * 3 + c], straight, 6) << "pixel " << i << " channel " << c;
            }
        }
    }
}

TEST(JpegEncoder, LibraryRefusalAnswersNothing) {
    uint32_t pixel = 0xFF000000;
    EXPECT_TRUE(JpegEncoder::encode({&pixel, 0, 1, 1, true}, 80).empty());
    // The valid single pixel shows that the empty answers around it come from the sizes.
    EXPECT_TRUE(JpegEncoder::encode({&pixel, 1, 1, 1, true}, 80).size() > 2);
    EXPECT_TRUE(JpegEncoder::encode({&pixel, JpegEncoder::kMaxSide + 1, 1, 0, true}, 80).empty());
}

} // namespace
} // namespace coreplayer
