// DXT1 compression of a 1024 x 1024 picture on one thread against stb_dxt
// (goal 0.8x its speed or better), with the root-mean-square error of each
// side's blocks decoded back beside the times.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#define STB_DXT_IMPLEMENTATION
#include <stb/stb_dxt.h>

#include "BenchSupport.h"
#include "player/gpu/texture/BlockCompressor.h"

namespace {

// Encodes one synthetic picture to DXT1 with the player's compressor and with stb_dxt, first as
// timed benchmarks, then once more each to measure the error. Both sides start from the same
// pixels: picture() holds them in row order for the player and for the error measure, and
// pictureBlocksRgba() regroups them for stb. The blocks are walked left to right and top to bottom
// throughout, and decodedError() relies on that order to find the source pixels of a block.
constexpr int32_t kSide = 1024;
// DXT1 stores each 4 x 4 block in 8 bytes, here 256 x 256 blocks or 524288 bytes. The side has to
// stay a multiple of 4, since the block loops read four full rows and columns from each start.
constexpr size_t kDxt1Bytes = size_t(kSide / 4) * (kSide / 4) * 8;

// Gradients with a little noise and hard edges, so that blocks of every
// kind of range occur.
std::vector<uint32_t> makePicture()
{
    std::vector<uint32_t> pixels(size_t(kSide) * kSide);
    uint32_t seed = 7;
    for (int32_t y = 0; y < kSide; ++y) {
        for (int32_t x = 0; x < kSide; ++x) {
            // The fixed seed and the wrapping unsigned arithmetic give the same picture in each
            // run, so times and errors can be compared between runs.
            seed = seed * 1103515245u + 12345u;
            const uint32_t noise = (seed >> 16) & 7;
            // The ramp reaches 255 at the right edge, and the mask wraps what the noise adds: x =
            // 1020 with noise 3 gives 258, stored as 2.
            const uint32_t r = (static_cast<uint32_t>(x) / 4 + noise) & 0xff;
            // Every other 64-pixel square is raised by 96, which also wraps low in the picture: y
            // = 700 gives 175 + 96 = 271, stored as 15.
            const uint32_t g = (static_cast<uint32_t>(y) / 4 + ((x / 64 + y / 64) % 2 ? 96 : 0)) & 0xff;
            // The sum stays between 1 and 255, so the conversion from double to unsigned never
            // meets a negative value.
            const uint32_t b = static_cast<uint32_t>(128 + 127 * std::sin(x * 0.02 + y * 0.03)) & 0xff;
            pixels[size_t(y) * kSide + size_t(x)] = 0xff000000u | r << 16 | g << 8 | b;
        }
    }
    return pixels;
}

const std::vector<uint32_t>& picture()
{
    static const std::vector<uint32_t> pixels = makePicture();
    return pixels;
}

// The same picture as R, G, B, A bytes per 4 x 4 block, the form stb_dxt takes.
const std::vector<uint8_t>& pictureBlocksRgba()
{
    static const std::vector<uint8_t> blocks = [] {
        std::vector<uint8_t> out(size_t(kSide) * kSide * 4);
        size_t at = 0;
        for (int32_t by = 0; by < kSide; by += 4)
            for (int32_t bx = 0; bx < kSide; bx += 4)
                for (int32_t y = 0; y < 4; ++y)
                    for (int32_t x = 0; x < 4; ++x) {
                        const uint32_t p = picture()[size_t(by + y) * kSide + size_t(bx + x)];
                        // Shifting the value rather than copying its memory keeps the order R, G,
                        // B, A on any host: 0xff102030 becomes 10 20 30 ff.
                        out[at++] = static_cast<uint8_t>(p >> 16);
                        out[at++] = static_cast<uint8_t>(p >> 8);
                        out[at++] = static_cast<uint8_t>(p);
                        out[at++] = static_cast<uint8_t>(p >> 24);
                    }
        return out;
    }();
    return blocks;
}

std::vector<uint8_t> compressWithStb()
{
    std::vector<uint8_t> out(kDxt1Bytes);
    const uint8_t* source = pictureBlocksRgba().data();
    // The 0 passed for alpha selects plain DXT1, 8 bytes out for 64 bytes in. With an alpha block
    // each call would write 16 bytes and run over the next block's place.
    for (size_t block = 0; block < kDxt1Bytes / 8; ++block)
        stb_compress_dxt_block(out.data() + block * 8, source + block * 64, 0, STB_DXT_NORMAL);
    return out;
}

std::vector<uint8_t> compressWithPlayer()
{
    uint8_t* buffer = nullptr;
    size_t size = 0;
    if (!coreplayer::compressBlocks(picture().data(), kSide, kSide, kSide * 4, coreplayer::kBlockFormatDxt1, &buffer,
                                    &size, nullptr))
        std::abort();
    // The compressor hands over a malloc'ed buffer, so it is copied into a vector and released
    // with free.
    std::vector<uint8_t> out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

void BM_BlockCompressorDxt1(benchmark::State& state)
{
    for (auto _ : state) {
        // The output buffer is obtained and freed in each iteration, so its allocation is part of
        // the player's time.
        uint8_t* buffer = nullptr;
        size_t size = 0;
        coreplayer::compressBlocks(picture().data(), kSide, kSide, kSide * 4, coreplayer::kBlockFormatDxt1, &buffer,
                                   &size, nullptr);
        benchmark::DoNotOptimize(buffer);
        std::free(buffer);
    }
    // An item is one pixel. The iteration count is 64 bits wide and comes first, so the product
    // isn't computed in 32 bits.
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

void BM_StbDxtDxt1(benchmark::State& state)
{
    // The output and the regrouped input are prepared before the loop, so stb's time covers the
    // encoding alone.
    std::vector<uint8_t> out(kDxt1Bytes);
    const uint8_t* source = pictureBlocksRgba().data();
    for (auto _ : state) {
        for (size_t block = 0; block < kDxt1Bytes / 8; ++block)
            stb_compress_dxt_block(out.data() + block * 8, source + block * 64, 0, STB_DXT_NORMAL);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

int32_t expand(uint32_t value, int32_t bits)
{
    // Repeats the top bits in the low ones so that full scale maps to 255: for 5 bits, 31 gives
    // 248 | 7 = 255 and 16 gives 128 | 4 = 132. The shifts work for widths from 4 to 8.
    return static_cast<int32_t>((value << (8 - bits)) | (value >> (2 * bits - 8)));
}

// Root-mean-square error over R, G and B of DXT1 blocks decoded back
// against the picture.
double decodedError(const std::vector<uint8_t>& blocks)
{
    double sum = 0;
    size_t block = 0;
    for (int32_t by = 0; by < kSide; by += 4) {
        for (int32_t bx = 0; bx < kSide; bx += 4, ++block) {
            const uint8_t* b = blocks.data() + block * 8;
            const uint32_t c[2] = {uint32_t(b[0] | b[1] << 8), uint32_t(b[2] | b[3] << 8)};
            int32_t palette[4][3];
            for (int32_t i = 0; i < 2; ++i) {
                palette[i][0] = expand(c[i] >> 11, 5);
                palette[i][1] = expand((c[i] >> 5) & 63, 6);
                palette[i][2] = expand(c[i] & 31, 5);
            }
            for (int32_t ch = 0; ch < 3; ++ch) {
                // The order of the two raw 5:6:5 values selects the mode. With 255 and 0 in a
                // channel, the first mode adds 170 and 85; the other adds the midpoint 127 and
                // black.
                if (c[0] > c[1]) {
                    palette[2][ch] = (2 * palette[0][ch] + palette[1][ch]) / 3;
                    palette[3][ch] = (palette[0][ch] + 2 * palette[1][ch]) / 3;
                } else {
                    palette[2][ch] = (palette[0][ch] + palette[1][ch]) / 2;
                    palette[3][ch] = 0;
                }
            }
            // The last byte is widened before its shift, because a value of 128 or more shifted by
            // 24 doesn't fit a signed int.
            const uint32_t indices = uint32_t(b[4] | b[5] << 8 | b[6] << 16) | uint32_t(b[7]) << 24;
            for (int32_t i = 0; i < 16; ++i) {
                // Texels take two bits each from the lowest up, row by row: i = 6 is row 1, column
                // 2, read from bits 12 and 13.
                const uint32_t p = picture()[size_t(by + i / 4) * kSide + size_t(bx + i % 4)];
                const int32_t* q = palette[(indices >> (2 * i)) & 3];
                const int32_t source[3] = {int32_t((p >> 16) & 0xff), int32_t((p >> 8) & 0xff), int32_t(p & 0xff)};
                for (int32_t ch = 0; ch < 3; ++ch)
                    sum += double(q[ch] - source[ch]) * double(q[ch] - source[ch]);
            }
        }
    }
    return std::sqrt(sum / (double(kSide) * kSide * 3));
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    bench::registerPair("BM_BlockCompressorDxt1", BM_BlockCompressorDxt1, "BM_StbDxtDxt1", BM_StbDxtDxt1, 0);
    bench::runWithRatios(
        {"BlockCompressor", "StbDxt", "Speed against stb_dxt (goal 0.8 or more):", true, 30, nullptr});
    // Both encodings are made anew here, after the timed runs. A failure of the player's
    // compressor ends the process instead of printing a figure.
    std::printf("\nDecoded-back RMS error over RGB: player %.3f, stb_dxt %.3f\n", decodedError(compressWithPlayer()),
                decodedError(compressWithStb()));
    return 0;
}
