#pragma once

// The images PIL wrote at build time and the straight RGBA pixels it decoded
// from them (name.rgba: width and height as little-endian 32-bit words, then
// the pixels), the split of a JPEG into the tables and image of tag 6, and
// the comparison of a decoded core with PIL's pixels.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "player/render/bitmap/SBitmapCore.h"
#include "tests/StreamBytes.h"

namespace coreplayer::bitmaptest {

inline std::vector<uint8_t> oracleFile(const std::string& name)
{
    std::ifstream in(std::string(VYR_RENDER_TEST_IMAGES) + "/" + name, std::ios::binary);
    return vyr::test::streamBytes<std::vector<uint8_t>>(in);
}

struct OracleImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> samples;
    const uint8_t* at(int32_t x, int32_t y, int32_t channels) const
    {
        return samples.data() + 8 + (size_t(y) * size_t(width) + size_t(x)) * size_t(channels);
    }
};

inline OracleImage oracleImage(const std::string& name)
{
    OracleImage image;
    image.samples = oracleFile(name);
    if (image.samples.size() >= 8) {
        std::memcpy(&image.width, image.samples.data(), 4);
        std::memcpy(&image.height, image.samples.data() + 4, 4);
    }
    return image;
}

// Splits a JPEG into a tables-only stream (its quantisation and Huffman
// tables) and the abbreviated image without them.
inline void splitJpegTables(const std::vector<uint8_t>& jpeg, std::vector<uint8_t>& tables,
                            std::vector<uint8_t>& image)
{
    tables = {0xff, 0xd8};
    image = {0xff, 0xd8};
    size_t at = 2;
    while (at + 4 <= jpeg.size() && jpeg[at] == 0xff) {
        const uint8_t marker = jpeg[at + 1];
        const size_t length = size_t(jpeg[at + 2] << 8 | jpeg[at + 3]) + 2;
        std::vector<uint8_t>& into = marker == 0xdb || marker == 0xc4 ? tables : image;
        into.insert(into.end(), jpeg.begin() + long(at), jpeg.begin() + long(at + length));
        at += length;
        if (marker == 0xda)
            break;
    }
    image.insert(image.end(), jpeg.begin() + long(at), jpeg.end());
    tables.push_back(0xff);
    tables.push_back(0xd9);
}

// A core's pixel as a premultiplied ARGB word; the core is locked.
inline uint32_t coreWord(SBitmapCore& core, int32_t x, int32_t y)
{
    WidePixel pixel;
    core.readPixel(x, y, pixel);
    return uint32_t(pixel.alpha) << 24 | uint32_t(pixel.red) << 16 | uint32_t(pixel.green) << 8 | pixel.blue;
}

// Within the decoders' JPEG tolerance of PIL: 2 per channel, 0.5 on average;
// opaque, where asked, in every pixel.
inline void expectJpegClose(SBitmapCore& core, const OracleImage& expected, bool opaque)
{
    ASSERT_EQ(core.width(), expected.width);
    ASSERT_EQ(core.height(), expected.height);
    core.lockBits();
    int worst = 0;
    double total = 0;
    for (int32_t y = 0; y < expected.height; ++y) {
        for (int32_t x = 0; x < expected.width; ++x) {
            const uint8_t* want = expected.at(x, y, 4);
            const uint32_t got = coreWord(core, x, y);
            const int channels[3] = {int(got >> 16 & 0xff), int(got >> 8 & 0xff), int(got & 0xff)};
            for (int c = 0; c < 3; ++c) {
                const int difference = std::abs(channels[c] - want[c]);
                worst = std::max(worst, difference);
                total += difference;
            }
            if (opaque) {
                EXPECT_EQ(got >> 24, 255u);
            }
        }
    }
    core.unlockBits();
    EXPECT_LE(worst, 2);
    EXPECT_LE(total / (3.0 * expected.width * expected.height), 0.5);
}

} // namespace coreplayer::bitmaptest
