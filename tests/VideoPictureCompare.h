#pragma once

// ffmpeg's raw decoding of a video stream made into the player's pixel
// words, and the PSNR that judges a shown picture against it.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace videotest {

// A BT.601 video-range sample as a 0xffRRGGBB word.
inline uint32_t videoRangeWord(uint8_t y, uint8_t u, uint8_t v)
{
    const double l = 1.164383 * (y - 16);
    const double cb = u - 128.0;
    const double cr = v - 128.0;
    auto channel = [](double value) { return uint32_t(std::clamp(std::lround(value), 0L, 255L)); };
    return 0xff000000u | channel(l + 1.596027 * cr) << 16 | channel(l - 0.391762 * cb - 0.812968 * cr) << 8
           | channel(l + 2.017232 * cb);
}

// 4:2:0 pictures in BT.601 video range, one after another, as 0xffRRGGBB
// words, each chroma sample over its 2 x 2 block.
inline std::vector<uint32_t> referencePictures(const std::vector<uint8_t>& yuv, int32_t width, int32_t height)
{
    const size_t luma = size_t(width) * height;
    const size_t picture = luma * 3 / 2;
    std::vector<uint32_t> out;
    for (size_t at = 0; at + picture <= yuv.size(); at += picture) {
        const uint8_t* y = &yuv[at];
        const uint8_t* u = y + luma;
        const uint8_t* v = u + luma / 4;
        for (int32_t row = 0; row < height; ++row)
            for (int32_t column = 0; column < width; ++column) {
                const size_t c = size_t(row / 2) * (width / 2) + column / 2;
                out.push_back(videoRangeWord(y[size_t(row) * width + column], u[c], v[c]));
            }
    }
    return out;
}

// 4:4:4 pictures in BT.601 video range, one after another, as 0xffRRGGBB words.
inline std::vector<uint32_t> referencePictures444(const std::vector<uint8_t>& yuv, int32_t width, int32_t height)
{
    const size_t plane = size_t(width) * height;
    std::vector<uint32_t> out;
    for (size_t at = 0; at + 3 * plane <= yuv.size(); at += 3 * plane)
        for (size_t i = 0; i < plane; ++i)
            out.push_back(videoRangeWord(yuv[at + i], yuv[at + plane + i], yuv[at + 2 * plane + i]));
    return out;
}

// Over the three colour channels; 99 for equal pictures.
inline double psnr(const uint32_t* shown, const uint32_t* expected, size_t count)
{
    double squares = 0;
    for (size_t i = 0; i < count; ++i)
        for (int32_t shift : {0, 8, 16}) {
            const double d = double(shown[i] >> shift & 0xff) - double(expected[i] >> shift & 0xff);
            squares += d * d;
        }
    const double mse = squares / double(count * 3);
    return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

} // namespace videotest
