/*
 * Checks the DXT1 and DXT5 encoder at two depths: single 4 x 4 blocks against hand-worked bytes,
 * and whole images through compressBlocks. The block tests fix how endpoints and indices are
 * chosen; the image tests then compare one compression with another, so padding and splitting into
 * parts must not change a byte. Pixels are words with alpha in the top byte and blue in the
 * lowest, and strides are in bytes. The worker pool at the end runs real threads, and its count of
 * started jobs shows that the work was in fact shared out.
 */
#include "player/gpu/texture/BlockCompressor.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "player/core/player/BackgroundWorkerPool.h"

namespace coreplayer {
namespace {

// The 8 bytes of a colour block: two 5:6:5 endpoints, then two index bits a pixel with the first
// pixel lowest. Each byte of indices is therefore one row of the block.
struct ColorBlock {
    uint16_t color0, color1;
    uint32_t indices;
};

// The bytes are little-endian. The last one is widened to unsigned before its shift, as 128 or
// more shifted by 24 would not fit a signed int.
ColorBlock readColorBlock(const uint8_t* b)
{
    return ColorBlock{static_cast<uint16_t>(b[0] | b[1] << 8), static_cast<uint16_t>(b[2] | b[3] << 8),
                      static_cast<uint32_t>(b[4] | b[5] << 8 | b[6] << 16 | static_cast<uint32_t>(b[7]) << 24)};
}

// A block of 16 pixels given in row order, four of each of the four values
// when only four are given.
std::vector<uint32_t> blockOf(std::vector<uint32_t> pixels)
{
    // Each value fills one row, so an expected index word reads row by row: 0x00005555 gives index
    // 1 to rows 0 and 1 and index 0 to rows 2 and 3.
    if (pixels.size() == 4) {
        std::vector<uint32_t> spread;
        for (uint32_t p : pixels)
            spread.insert(spread.end(), 4, p);
        return spread;
    }
    return pixels;
}

ColorBlock encodedColor(const std::vector<uint32_t>& block)
{
    uint8_t out[8];
    encodeColorBlock(block.data(), 16, out);
    return readColorBlock(out);
}

TEST(BlockCompressorTest, ColorEndpointsFollowTheRangeRules)
{
    struct Case {
        const char* what;
        std::vector<uint32_t> block;
        ColorBlock expected;
    };
    // Some rows worked out: 0x336699 becomes 6, 25, 19 in 5:6:5, which is 0x3333. Blues 0, 16, 49
    // and 65 average to 8 and 57, which give 1 and 7. In "blue before green" both channels span
    // 80, and the split follows blue: green averages 40 in either group, so the ends are 10 * 32 +
    // 10 = 330 and 10 * 32 = 320.
    const Case cases[] = {
        {"uniform colour", blockOf({0xff336699, 0xff336699, 0xff336699, 0xff336699}), {0x3333, 0, 0}},
        {"range 2 or less: maximum, then minimum",
         blockOf({0xff690000, 0xff690000, 0xff670000, 0xff670000}),
         {26624, 24576, 0x55550000}},
        {"range 2 or less with equal 5:6:5 ends", blockOf({0xff640000, 0xff650000, 0xff660000, 0xff660000}),
         {0x6000, 0, 0}},
        {"below 65: minimum of the low group, maximum of the high group, swapped",
         blockOf({0xff000000, 0xff000000, 0xff000028, 0xff000028}),
         {5, 0, 0x00005555}},
        {"64: minimum and maximum", blockOf({0xff000000, 0xff000010, 0xff000030, 0xff000040}), {8, 0, 0x00aaff55}},
        {"65 and above: averages of the groups", blockOf({0xff000000, 0xff000010, 0xff000031, 0xff000041}),
         {7, 1, 0x00005555}},
        {"four positions along the line, swapped", blockOf({0xff000000, 0xff000015, 0xff00002a, 0xff00003f}),
         {7, 0, 0x00aaff55}},
        {"blue before green", blockOf({0xff000000, 0xff005000, 0xff000050, 0xff005050}), {330, 320, 0x00005555}},
        {"green before red", blockOf({0xff000000, 0xff500000, 0xff005000, 0xff505000}), {10880, 10240, 0x00005555}},
        {"blue before red", blockOf({0xff000000, 0xff500000, 0xff000050, 0xff500050}), {10250, 10240, 0x00005555}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ColorBlock got = encodedColor(c.block);
        EXPECT_EQ(got.color0, c.expected.color0);
        EXPECT_EQ(got.color1, c.expected.color1);
        EXPECT_EQ(got.indices, c.expected.indices) << std::hex << got.indices;
        // DXT1 reads four colours only when color0 is the greater. A block of one colour may break
        // that order, because index 0 means color0 in either mode.
        EXPECT_TRUE(got.color0 > got.color1 || (got.color1 == 0 && got.indices == 0));
    }
}

TEST(BlockCompressorTest, AlphaEndpointsAreMaximumThenMinimum)
{
    struct Case {
        const char* what;
        std::vector<uint32_t> block;
        uint8_t expected[8];
    };
    // For "four levels" the ends are 255 and 0 and each index has three bits. The rows take 1 (0),
    // 6 (73 for 0x55), 3 (182 for 0xaa) and 0 (255); rows 0 and 1 pack to 0xdb6249, stored low
    // byte first.
    const Case cases[] = {
        {"uniform alpha", blockOf({0x80102030, 0x80ffffff, 0x80000000, 0x80405060}), {0x80, 0x80, 0, 0, 0, 0, 0, 0}},
        {"four levels", blockOf({0x00000000, 0x55000000, 0xaa000000, 0xff000000}),
         {0xff, 0x00, 0x49, 0x62, 0xdb, 0xdb, 0x06, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        uint8_t out[16];
        encodeAlphaColorBlock(c.block.data(), 16, out);
        EXPECT_EQ(std::memcmp(out, c.expected, 8), 0);
        // The second half must equal the plain colour block, so alpha has no say in the colour
        // endpoints.
        uint8_t color[8];
        encodeColorBlock(c.block.data(), 16, color);
        EXPECT_EQ(std::memcmp(out + 8, color, 8), 0);
    }
}

struct Compressed {
    bool ok = false;
    std::vector<uint8_t> bytes;
};

Compressed compress(const uint32_t* pixels, int32_t width, int32_t height, int32_t stride, int32_t format,
                    BackgroundWorkerPool* pool = nullptr)
{
    uint8_t* buffer = nullptr;
    size_t size = 0;
    Compressed result;
    result.ok = compressBlocks(pixels, width, height, stride, format, &buffer, &size, pool);
    if (result.ok)
        result.bytes.assign(buffer, buffer + size);
    // The caller owns the buffer and releases it with free. After a refusal it is still null,
    // which free accepts.
    std::free(buffer);
    return result;
}

TEST(BlockCompressorTest, OddSizesArePaddedWithTheLastColumnAndRow)
{
    const uint32_t single = 0xc0336699;
    const Compressed one = compress(&single, 1, 1, 4, kBlockFormatDxt5);
    ASSERT_TRUE(one.ok);
    ASSERT_EQ(one.bytes.size(), 16u);
    const std::vector<uint8_t> uniform = {0xc0, 0xc0, 0, 0, 0, 0, 0, 0, 0x33, 0x33, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(one.bytes, uniform);

    // 6 x 6 distinct pixels in rows of 7 against the same picture padded
    // by hand to 8 x 8.
    std::vector<uint32_t> image(7 * 6);
    // The factor is odd, so the low 24 bits of the pixels all differ, and what carries beyond them
    // meets an alpha byte that is already full. The seventh column lies outside the picture and
    // must not reach the blocks.
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = 0xff000000u | static_cast<uint32_t>(i * 0x0b1d3f);
    std::vector<uint32_t> padded(8 * 8);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x)
            padded[static_cast<size_t>(y * 8 + x)] = image[static_cast<size_t>(std::min(y, 5) * 7 + std::min(x, 5))];
    for (int32_t format : {kBlockFormatDxt1, kBlockFormatDxt5}) {
        const Compressed odd = compress(image.data(), 6, 6, 7 * 4, format);
        const Compressed even = compress(padded.data(), 8, 8, 8 * 4, format);
        ASSERT_TRUE(odd.ok);
        EXPECT_EQ(odd.bytes.size(), format == kBlockFormatDxt5 ? 64u : 32u);
        EXPECT_EQ(odd.bytes, even.bytes) << "format " << format;
    }
}

TEST(BlockCompressorTest, RefusalsAllocateNothing)
{
    const std::vector<uint32_t> pixels(16, 0xffffffff);
    // A pointer that is not null and an odd size serve as marks: a refusal that wrote to either,
    // even a null or a zero, would show.
    uint8_t* buffer = reinterpret_cast<uint8_t*>(&buffer);
    size_t size = 77;
    struct Case {
        const char* what;
        const uint32_t* pixels;
        int32_t width, height, stride, format;
        bool withOut;
    };
    const Case cases[] = {
        {"format 3", pixels.data(), 4, 4, 16, 3, true},
        {"format 0", pixels.data(), 4, 4, 16, 0, true},
        {"null pixels", nullptr, 4, 4, 16, 1, true},
        {"null out", pixels.data(), 4, 4, 16, 1, false},
        {"zero width", pixels.data(), 0, 4, 16, 1, true},
        {"zero height", pixels.data(), 4, 0, 16, 1, true},
        {"negative height", pixels.data(), 4, -4, 16, 1, true},
        {"short stride", pixels.data(), 4, 4, 15, 1, true},
        {"negative stride", pixels.data(), 4, 4, -16, 1, true},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(compressBlocks(c.pixels, c.width, c.height, c.stride, c.format, c.withOut ? &buffer : nullptr,
                                    c.withOut ? &size : nullptr, nullptr))
            << c.what;
        EXPECT_EQ(buffer, reinterpret_cast<uint8_t*>(&buffer)) << c.what;
        EXPECT_EQ(size, 77u) << c.what;
    }
}

// Idle workers that run each job on a thread of their own.
class ThreadedTestPool final : public BackgroundWorkerPool {
public:
    // The vector gets its full size here and is not resized later, so the worker pointers handed
    // out stay valid.
    explicit ThreadedTestPool(int32_t idle) : m_idle(idle), m_workers(static_cast<size_t>(idle)) {}

    // A null out only asks for the count. Workers are not marked busy, so a second call hands out
    // the same ones.
    int32_t acquireIdleThreads(int32_t wanted, BackgroundWorker** out, bool) override
    {
        const int32_t count = std::min(wanted, m_idle);
        for (int32_t i = 0; out && i < count; ++i)
            out[i] = &m_workers[static_cast<size_t>(i)];
        return count;
    }

    int32_t jobsStarted() const
    {
        int32_t total = 0;
        for (const Worker& worker : m_workers)
            total += worker.started;
        return total;
    }

private:
    struct Worker final : BackgroundWorker {
        void startJob(int32_t kind, void* data) override
        {
            EXPECT_EQ(kind, kJobCompressionPart);
            ++started;
            // The thread holds just the pointer, so the record has to live until waitForJob
            // returns.
            thread = std::thread([data] { static_cast<RowBandRecord*>(data)->run(); });
        }
        // Needed between two jobs on one worker: assigning a new thread over one not yet joined
        // ends the program.
        void waitForJob() override { thread.join(); }
        std::thread thread;
        int32_t started = 0;
    };

    int32_t m_idle;
    std::vector<Worker> m_workers;
};

TEST(BlockCompressorTest, PartsOnWorkersGiveTheBytesOfOnePart)
{
    std::vector<uint32_t> image(64 * 64);
    uint32_t seed = 12345;
    for (uint32_t& pixel : image) {
        seed = seed * 1103515245u + 12345u;
        pixel = seed;
    }
    struct Case {
        int32_t idle;
        int32_t jobs; // parts min(2 x idle, 15), all but the caller's on workers
    };
    // Three idle workers make 6 parts, 5 of them off the caller's thread, so workers are used
    // again. With eight, the limit of 15 parts applies and leaves 14 jobs.
    const Case cases[] = {{0, 0}, {1, 1}, {3, 5}, {8, 14}};
    for (int32_t format : {kBlockFormatDxt1, kBlockFormatDxt5}) {
        const Compressed alone = compress(image.data(), 64, 64, 256, format);
        ASSERT_TRUE(alone.ok);
        for (const Case& c : cases) {
            ThreadedTestPool pool(c.idle);
            const Compressed shared = compress(image.data(), 64, 64, 256, format, &pool);
            EXPECT_EQ(shared.bytes, alone.bytes) << c.idle << " idle, format " << format;
            EXPECT_EQ(pool.jobsStarted(), c.jobs) << c.idle << " idle";
        }
    }
}

} // namespace
} // namespace coreplayer
