#pragma once

// The images PIL wrote at build time and the straight RGBA pixels it decoded
// from them (name.rgba: width and height as little-endian 32-bit words, then
// the pixels), and the split of a JPEG into the tables and image of tag 6.

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace coreplayer::bitmaptest {

inline std::vector<uint8_t> oracleFile(const std::string& name)
{
    std::ifstream in(std::string(VYR_RENDER_TEST_IMAGES) + "/" + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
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

} // namespace coreplayer::bitmaptest
