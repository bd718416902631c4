#include "host/png/PremultipliedPng.h"

#include <png.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace host {

namespace {

// B, G, R, A bytes of a premultiplied word, each colour divided by alpha.
void unpremultiply(uint32_t argb, uint8_t* out)
{
    const uint32_t alpha = argb >> 24;
    // Stage frames are opaque nearly everywhere: a run of frames written by a
    // headless session spent most of its time dividing by 255 here.
    if (alpha == 255) {
        out[0] = uint8_t(argb);
        out[1] = uint8_t(argb >> 8);
        out[2] = uint8_t(argb >> 16);
        out[3] = 255;
        return;
    }
    for (int32_t i = 0; i < 3; ++i) {
        const uint32_t channel = argb >> (8 * i) & 0xff;
        out[i] = uint8_t(alpha == 0 ? 0 : std::min<uint32_t>(255, (channel * 255 + alpha / 2) / alpha));
    }
    out[3] = uint8_t(alpha);
}

// Whether every pixel of the row has alpha 0xff, on a little-endian machine.
// The row is and-ed together eight bytes at a time, four such words a step,
// and tested once: a test, a branch and a loop bound for each pixel made this
// scan a sixth of a headless run writing its frames in the test build, whose
// instrumentation checks every load and traces every comparison.
bool rowIsOpaque(const uint8_t* row, int32_t width)
{
    constexpr uint64_t kAlphas = 0xff000000ff000000;
    const size_t bytes = size_t(width) * 4;
    // A word is read through a copy of its eight bytes (rows need not be
    // aligned to eight), which the compiler makes a single load.
    const auto word = [row](size_t at) {
        uint64_t value;
        std::memcpy(&value, row + at, sizeof value);
        return value;
    };
    uint64_t all = ~uint64_t(0);
    size_t at = 0;
    for (; at + 32 <= bytes; at += 32)
        all &= word(at) & word(at + 8) & word(at + 16) & word(at + 24);
    for (; at + 8 <= bytes; at += 8)
        all &= word(at);
    if (at < bytes) {
        uint32_t last;
        std::memcpy(&last, row + at, sizeof last);
        all &= uint64_t(last) | ~uint64_t(0xffffffff);
    }
    return (all & kAlphas) == kAlphas;
}

// Premultiplied and straight words are alike where every pixel is opaque;
// in memory order they are then the file's BGRA bytes on a little-endian
// machine, and need no copy.
bool writableAsTheyStand(const uint8_t* bits, int32_t width, int32_t height, size_t rowBytes)
{
    if constexpr (std::endian::native != std::endian::little)
        return false;
    for (int32_t y = 0; y < height; ++y) {
        if (!rowIsOpaque(bits + size_t(y) * rowBytes, width))
            return false;
    }
    return true;
}

std::vector<uint8_t> straightened(const uint8_t* bits, int32_t width, int32_t height, size_t rowBytes)
{
    std::vector<uint8_t> straight(size_t(width) * size_t(height) * 4);
    for (int32_t y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(bits + size_t(y) * rowBytes);
        for (int32_t x = 0; x < width; ++x)
            unpremultiply(row[x], &straight[(size_t(y) * size_t(width) + size_t(x)) * 4]);
    }
    return straight;
}

} // namespace

bool writePremultipliedPng(const uint8_t* bits, int32_t width, int32_t height, size_t rowBytes,
                           const std::string& path, std::string& error)
{
    std::vector<uint8_t> straight;
    size_t stride = rowBytes;
    if (!writableAsTheyStand(bits, width, height, rowBytes)) {
        straight = straightened(bits, width, height, rowBytes);
        bits = straight.data();
        stride = size_t(width) * 4;
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_BGRA;
    // A headless run writes every frame: speed counts for more than size.
    image.flags = PNG_IMAGE_FLAG_FAST;
    if (!png_image_write_to_file(&image, path.c_str(), 0, bits, png_int_32(stride), nullptr)) {
        error = path + ": " + image.message;
        return false;
    }
    return true;
}

} // namespace host
