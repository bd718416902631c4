// Coded ATF levels: endpoint images written by jxrlib's lossless encoder
// and index streams by liblzma, read back into the blocks they came from.

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <random>
#include <thread>
#include <unistd.h>

#include "AtfTestFiles.h"
#include "player/core/player/BackgroundWorkerPool.h"
#include "player/gpu/texture/AtfBlockPacking.h"
#include "player/gpu/texture/AtfReader.h"
#include "player/render/bitmap/decode/JxrCodec.h"

namespace coreplayer {
namespace {

using testimages::AtfFile;
using testimages::blockBytes;
using testimages::Bytes;
using testimages::jxrSubBlock;
using testimages::lzmaSubBlock;

// Decodes one target family of `file` and returns a copy of level 0 of face 0. The copy is needed
// because the reader is a local and is gone once this returns. A failed decode gives an empty
// vector, and `ok` is overwritten on every call, so tests may carry one flag from call to call.
Bytes levelOf(const Bytes& file, int32_t target, bool& ok)
{
    AtfReader reader(66, file.data(), file.size(), true);
    ok = reader.decode(target);
    if (!ok)
        return {};
    const uint8_t* at = reader.levelData(0, 0);
    return Bytes(at, at + reader.levelSize(0));
}

// Blocks of arbitrary content that are the same on every run: the standard fixes the output of
// mt19937 for a given seed, and each byte is the low eight bits of one draw. A failing comparison
// can thus be repeated exactly.
Bytes randomBlocks(size_t count, size_t unit, uint32_t seed)
{
    std::mt19937 random(seed);
    Bytes b(count * unit);
    for (uint8_t& v : b)
        v = uint8_t(random());
    return b;
}

// Stores the low 16 bits with the low byte first, so 0x1234 becomes 34 12. Higher bits of `value`
// are dropped silently.
void put16(Bytes& out, uint32_t value)
{
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

// The inverse of put16. The bytes are combined one by one, so `at` needs no alignment and the
// host's byte order does not matter.
uint32_t get16(const uint8_t* at)
{
    return uint32_t(at[0]) | uint32_t(at[1]) << 8;
}

// An endpoint image of 16-bit pixels: value(block, second) for the blocks
// of a bw x bh grid, the first values above the second.
template <typename Value>
Bytes endpointImage(int32_t bw, int32_t bh, Value value)
{
    Bytes pixels;
    // The loops run half, row, column, which makes the image bw pixels wide and 2 * bh high. In a
    // 4 x 2 grid the second value of block 5 (x 1, y 1) is pixel 8 + 5 = 13.
    for (int32_t half = 0; half < 2; ++half)
        for (int32_t y = 0; y < bh; ++y)
            for (int32_t x = 0; x < bw; ++x)
                put16(pixels, value(y * bw + x, x, y, half == 1));
    return pixels;
}

// A square, single-level file with an extended header. Version 2 also makes the length fields four
// bytes wide. Tests that need another height or version change the field before they call bytes(),
// which is where the header gets written.
AtfFile codedFile(uint8_t format, int32_t log2Size)
{
    AtfFile f;
    f.version = 2;
    f.format = format;
    f.log2Width = f.log2Height = log2Size;
    return f;
}

// An empty sub-block still writes its length field, so the ones after it keep their place in the
// file. The tests use this to fill the slots of the families they do not look at.
void addEmpty(AtfFile& f, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        f.subBlocks.push_back({});
}

// A 16 x 8 texture has 4 x 2 blocks. Its eight sub-blocks are the index stream and endpoint image
// of the S3TC family, then six empty ones for the other families.
TEST(AtfCodedLevelsTest, Dxt1BlocksComeBackFromTheirStreams)
{
    const int32_t bw = 4, bh = 2;
    AtfFile f = codedFile(2, 4);
    f.log2Height = 3;
    const Bytes blocks = randomBlocks(size_t(bw * bh), 8, 1);
    f.subBlocks.push_back(lzmaSubBlock(blockBytes(blocks, 8, 4, 4)));
    // A DXT1 block starts with its two 16-bit colours, so the second one of block 1 is read at
    // byte 8 + 2 = 10. The index word in bytes 4 to 7 travels in the stream instead.
    const Bytes image = endpointImage(bw, bh, [&](int32_t i, int32_t, int32_t, bool second) {
        return get16(blocks.data() + 8 * i + (second ? 2 : 0));
    });
    f.subBlocks.push_back(jxrSubBlock(kJxr16bppBGR565, bw, 2 * bh, image, 2));
    addEmpty(f, 6);
    bool ok = false;
    EXPECT_EQ(levelOf(f.bytes(), kAtfTargetDxt, ok), blocks);
    EXPECT_TRUE(ok);
}

// Set from a job's start until it is waited for; a codec child that sees it
// was forked while the job could be allocating, and refuses the image.
std::atomic<bool> g_jobRunning{false};

// Runs in the codec's child process. _exit ends the child at once, without running the exit
// handlers or flushing the stdio buffers it inherited from the test process.
void refuseWhileAJobRuns()
{
    if (g_jobRunning)
        _exit(1);
}

// One idle worker that runs its job on a thread of its own.
class OneWorkerPool final : public BackgroundWorkerPool {
public:
    // Offers the same worker on each call and never more than one, whatever is wanted. A null
    // `out` asks for the number alone.
    int32_t acquireIdleThreads(int32_t wanted, BackgroundWorker** out, bool) override
    {
        if (out && wanted > 0)
            out[0] = &m_worker;
        return std::min(wanted, 1);
    }
    int32_t jobs() const { return m_worker.started; }

private:
    struct Worker final : BackgroundWorker {
        // The job kind is checked here, so any other work sent to this pool fails the test. The
        // previous job must have been waited for: assigning to a std::thread that is still
        // joinable terminates the process.
        void startJob(int32_t kind, void* data) override
        {
            EXPECT_EQ(kind, kJobAtfIndexStream);
            ++started;
            // Set before the thread exists, so there is no moment at which the job runs while the
            // flag is still clear.
            g_jobRunning = true;
            // The lambda copies the pointer and not the record, so the record has to stay alive
            // until waitForJob returns.
            thread = std::thread([data] { static_cast<RowBandRecord*>(data)->run(); });
        }
        void waitForJob() override
        {
            // The flag is cleared after the join for the same reason it is set before the start: a
            // fork at any point of the job's run finds it set.
            thread.join();
            g_jobRunning = false;
        }
        std::thread thread;
        int32_t started = 0;
    };
    Worker m_worker;
};

// The S3TC index stream of codes 2 and 12 runs on a worker while the
// endpoint image packs, started only after the image's decoding child has
// ended; the blocks are those of the serial read, and a stream that fails on
// the worker still fails the level.
TEST(AtfCodedLevelsTest, IndexStreamOnAWorkerGivesTheSerialBlocks)
{
    // Keeps the usual time limit and adds the check for a running job to it. Were the image
    // decoded while the index job runs, its child would exit with 1 and the level would fail, so
    // the order of the two steps shows up in `ok`.
    JxrCodec::setTimeLimitForTesting(JxrCodec::kDefaultTimeLimitMs, refuseWhileAJobRuns);
    const int32_t bw = 8, bh = 8;
    AtfFile f = codedFile(2, 5);
    const Bytes blocks = randomBlocks(size_t(bw * bh), 8, 21);
    f.subBlocks.push_back(lzmaSubBlock(blockBytes(blocks, 8, 4, 4)));
    const Bytes image = endpointImage(bw, bh, [&](int32_t i, int32_t, int32_t, bool second) {
        return get16(blocks.data() + 8 * i + (second ? 2 : 0));
    });
    f.subBlocks.push_back(jxrSubBlock(kJxr16bppBGR565, bw, 2 * bh, image, 2));
    addEmpty(f, 6);
    OneWorkerPool pool;
    BackgroundWorkerPool::install(&pool);
    bool ok = false;
    EXPECT_EQ(levelOf(f.bytes(), kAtfTargetDxt, ok), blocks);
    EXPECT_TRUE(ok);
    // Equal blocks alone would also come from a serial read; the count shows that the index stream
    // really went to the worker.
    EXPECT_EQ(pool.jobs(), 1);
    AtfFile broken = f;
    // The 64 blocks need 64 * 4 = 256 index bytes and this stream unpacks to 8. The image is left
    // intact, so the failure can come from the stream alone, and the second job counted below
    // shows that it arose on the worker.
    broken.subBlocks[0] = lzmaSubBlock(Bytes(8, 1));
    levelOf(broken.bytes(), kAtfTargetDxt, ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(pool.jobs(), 2);
    // The pool is a local, so it is uninstalled before it goes out of scope. The hook is taken out
    // as well, since both were set through static functions and would otherwise stay in force for
    // later tests.
    BackgroundWorkerPool::install(nullptr);
    JxrCodec::setTimeLimitForTesting(JxrCodec::kDefaultTimeLimitMs, nullptr);
}

// An 8 x 8 texture has four blocks of 16 bytes, each split over four sub-blocks: alpha indices
// from bytes 2 to 7, alpha endpoints from 0 and 1, colour indices from 12 to 15 and colour
// endpoints from 8 to 11.
TEST(AtfCodedLevelsTest, Dxt5BlocksComeBackFromTheirStreams)
{
    const int32_t bw = 2, bh = 2;
    AtfFile f = codedFile(4, 3);
    const Bytes blocks = randomBlocks(size_t(bw * bh), 16, 2);
    f.subBlocks.push_back(lzmaSubBlock(blockBytes(blocks, 16, 2, 6)));
    Bytes alphas;
    // The same layout as endpointImage with one byte per pixel: first byte 0 of every block, then
    // byte 1. Pixel 5 is therefore byte 1 of block 1, at offset 17.
    for (int32_t half = 0; half < 2; ++half)
        for (int32_t i = 0; i < bw * bh; ++i)
            alphas.push_back(blocks[size_t(16 * i + half)]);
    f.subBlocks.push_back(jxrSubBlock(kJxr8bppGray, bw, 2 * bh, alphas, 1));
    f.subBlocks.push_back(lzmaSubBlock(blockBytes(blocks, 16, 12, 4)));
    const Bytes colours = endpointImage(bw, bh, [&](int32_t i, int32_t, int32_t, bool second) {
        return get16(blocks.data() + 16 * i + (second ? 10 : 8));
    });
    f.subBlocks.push_back(jxrSubBlock(kJxr16bppBGR565, bw, 2 * bh, colours, 2));
    addEmpty(f, 6);
    bool ok = false;
    EXPECT_EQ(levelOf(f.bytes(), kAtfTargetDxt, ok), blocks);
    EXPECT_TRUE(ok);
}

// ETC1 base colours: individual blocks as two nibbles, differential ones
// as a 5-bit colour and a delta that keeps the second within 0..31.
Bytes etc1Blocks(size_t count, uint32_t seed)
{
    Bytes blocks = randomBlocks(count, 8, seed);
    for (size_t b = 0; b < count; ++b) {
        uint8_t* block = blocks.data() + 8 * b;
        // Bit 1 of byte 3 marks a differential block. Without it each colour byte is two
        // independent nibbles, and any random value is valid.
        if (!(block[3] & 2))
            continue;
        for (int32_t c = 0; c < 3; ++c) {
            const int32_t base = block[c] >> 3;
            // The low three bits are a two's complement number: 3 stays 3, 4 becomes -4 and 7
            // becomes -1.
            const int32_t delta = int32_t(block[c] & 7) - ((block[c] & 4) ? 8 : 0);
            // Clearing the three delta bits keeps the base and makes both colours equal. A base of
            // 30 with delta 3 would reach 33, so it turns into 30 with delta 0. Left alone, such a
            // block would mean one of the ETC2 modes and have no 5-bit second colour to put in the
            // image.
            if (base + delta < 0 || base + delta > 31)
                block[c] &= 0xf8;
        }
    }
    return blocks;
}

// Gives the 5-5-5 pixel that stands for one base colour of a block. A differential byte 0x47 holds
// base 8 and delta -1, so the pixel carries 8 for the first colour and 7 for the second. The sum
// must lie within 0..31, as etc1Blocks ensures, or it would spill into the neighbouring channel.
uint32_t etc1Endpoint(const uint8_t* block, bool second)
{
    uint32_t samples[3];
    for (int32_t c = 0; c < 3; ++c) {
        const uint8_t v = block[c];
        if (block[3] & 2) {
            const int32_t delta = int32_t(v & 7) - ((v & 4) ? 8 : 0);
            samples[c] = uint32_t((v >> 3) + (second ? delta : 0));
        } else {
            // A nibble fills the upper four of the five bits and leaves the lowest 0, so 15 is
            // stored as 30.
            samples[c] = uint32_t(second ? v & 15 : v >> 4) << 1;
        }
    }
    // Byte 0 (red) is c2, in bits 14-10 of a 5-5-5 pixel.
    return samples[0] << 10 | samples[1] << 5 | samples[2];
}

TEST(AtfCodedLevelsTest, Etc1BlocksComeBackFromTheirStreams)
{
    const int32_t bw = 4, bh = 4;
    AtfFile f = codedFile(2, 4);
    const Bytes blocks = etc1Blocks(size_t(bw * bh), 3);
    // Two S3TC and three PVRTC slots stand before the ETC1 ones. Byte 3 of each block and its
    // index word then travel as two streams, and the three colour bytes as the image.
    addEmpty(f, 2 + 3);
    f.subBlocks.push_back(lzmaSubBlock(blockBytes(blocks, 8, 3, 1)));
    f.subBlocks.push_back(lzmaSubBlock(blockBytes(blocks, 8, 4, 4)));
    const Bytes image = endpointImage(bw, bh, [&](int32_t i, int32_t, int32_t, bool second) {
        return etc1Endpoint(blocks.data() + 8 * i, second);
    });
    f.subBlocks.push_back(jxrSubBlock(kJxr16bppBGR555, bw, 2 * bh, image, 2));
    bool ok = false;
    EXPECT_EQ(levelOf(f.bytes(), kAtfTargetEtc1, ok), blocks);
    EXPECT_TRUE(ok);
    // An empty family is no error: the level succeeds, has its full size of 8 bytes per block and
    // holds zeros.
    EXPECT_EQ(levelOf(f.bytes(), kAtfTargetDxt, ok), Bytes(blocks.size(), 0)) << "the other families are skipped";
}

TEST(AtfCodedLevelsTest, PvrtcBlocksComeBackInMortonOrder)
{
    const int32_t grid = 4;
    AtfFile f = codedFile(2, 4);
    Bytes blocks = randomBlocks(size_t(grid * grid), 8, 4);
    Bytes flags;
    for (size_t b = 0; b < blocks.size() / 8; ++b) {
        uint8_t* block = blocks.data() + 8 * b;
        // Kind 5 marks both colours opaque; the flags carry the mode bit.
        block[5] |= 0x80;
        block[7] |= 0x80;
        flags.push_back(uint8_t((block[4] & 1) | 2 | 4));
    }
    addEmpty(f, 2);
    f.subBlocks.push_back(lzmaSubBlock(flags));
    f.subBlocks.push_back(lzmaSubBlock(blockBytes(blocks, 8, 0, 4)));
    const Bytes image = endpointImage(grid, grid, [&](int32_t, int32_t x, int32_t y, bool second) {
        // The image runs row by row while the blocks lie in Morton order, so each pixel looks up
        // its block through the index. The 4 skips the modulation bytes; colour A follows in two
        // bytes, then colour B in two more.
        const uint8_t* word = blocks.data() + 8 * atfMortonIndex(uint32_t(x), uint32_t(y), grid, grid) + 4;
        const uint32_t colour = second ? get16(word + 2) : get16(word);
        // Colour A's blue has its lowest bit taken as 0 (bit 0 is the mode).
        return second ? colour & 0x7fff : (colour & 0x7ffe);
    });
    f.subBlocks.push_back(jxrSubBlock(kJxr16bppBGR555, grid, 2 * grid, image, 2));
    addEmpty(f, 3);
    bool ok = false;
    EXPECT_EQ(levelOf(f.bytes(), kAtfTargetPvrtc, ok), blocks);
    EXPECT_TRUE(ok);
}

// The full ETC2 codes: the mode stream picks each block's mode for the
// colour image's packing, then the index words, stored last, replace it.
TEST(AtfCodedLevelsTest, FullEtc2ModesComeFromTheModeStreamAndIndicesLandLast)
{
    AtfFile f = codedFile(12, 3);
    f.version = 3;
    addEmpty(f, 2 + 3 + 3);
    const int32_t bw = 2, bh = 2;
    // One byte per block with bit 1, the differential flag, set. T, H and planar blocks need it
    // too, because ETC2 signals them by a differential sum that leaves 0..31.
    f.subBlocks.push_back(lzmaSubBlock(Bytes(4, 0x02)));
    // Blocks 0..3: differential, planar, T, H.
    f.subBlocks.push_back(lzmaSubBlock(Bytes{uint8_t(2 | 3 << 2 | 0 << 4 | 1 << 6)}));
    const Bytes indices = randomBlocks(4, 4, 9);
    f.subBlocks.push_back(lzmaSubBlock(indices));
    Bytes image;
    // Pixels are blue, green, red. Red alone differs between the halves, by 8, which is one step
    // of a 5-bit value: 0x40 is 8 and 0x48 is 9.
    for (int32_t half = 0; half < 2; ++half)
        for (int32_t i = 0; i < bw * bh; ++i)
            image.insert(image.end(), {uint8_t(0x20), uint8_t(0x30), uint8_t(half ? 0x48 : 0x40)});
    f.subBlocks.push_back(jxrSubBlock(kJxr24bppBGR, bw, 2 * bh, image, 3));
    bool ok = false;
    const Bytes level = levelOf(f.bytes(), kAtfTargetEtc2, ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(level.size(), 4u * 8 + 1) << "a level of full ETC2 blocks and its tail";
    for (int32_t b = 0; b < 4; ++b)
        EXPECT_EQ(Bytes(level.begin() + 8 * b + 4, level.begin() + 8 * b + 8),
                  Bytes(indices.begin() + 4 * b, indices.begin() + 4 * b + 4))
            << "block " << b << ": the index word replaced the mode value";
    EXPECT_EQ(level[0], 0x40 | 1) << "differential: red 8 in bits 7-3, the second red 9 as delta 1";
    EXPECT_EQ(level[1], 0x30 | 0) << "green unchanged: delta 0";
    EXPECT_EQ(level[2], 0x20 | 0);
    // The mask picks out the one bit that forces the overflow of the mode; the other bits of the
    // byte are not compared here.
    EXPECT_EQ(level[8 + 2] & 4, 4) << "planar: F_P = 4 for blue bits 6-5 = 1 and 4-3 = 0";
    EXPECT_EQ(level[16] & 4, 4) << "T: F_T = 4 for red bits 7-6 = 1 and 5-4 = 0";
    EXPECT_EQ(level[32], 0) << "the tail stays zero";
}

// Each byte is 13x + 7y + 50c modulo 256, so pixel (7, 3) has 91 + 21 + 100 = 212 in channel 2.
// Swapped channels or a shift by one row or column change the values and fail the comparison.
Bytes rgbPixels(int32_t width, int32_t height, int32_t channels)
{
    Bytes pixels;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            for (int32_t c = 0; c < channels; ++c)
                pixels.push_back(uint8_t(x * 13 + y * 7 + c * 50));
    return pixels;
}

TEST(AtfCodedLevelsTest, PlainImagesFillTheirLevels)
{
    const Bytes bgr = rgbPixels(8, 4, 3);
    AtfFile rgb = codedFile(0, 3);
    rgb.log2Height = 2;
    rgb.subBlocks.push_back(jxrSubBlock(kJxr24bppBGR, 8, 4, bgr, 3));
    bool ok = false;
    const Bytes level = levelOf(rgb.bytes(), kAtfTargetDxt, ok);
    ASSERT_TRUE(ok);
    // Three source bytes, blue first, become four with red first, and the missing alpha is filled
    // in as 255.
    for (size_t p = 0; p < 32; ++p)
        ASSERT_EQ(Bytes(level.begin() + long(4 * p), level.begin() + long(4 * p + 4)),
                  (Bytes{bgr[3 * p + 2], bgr[3 * p + 1], bgr[3 * p], 255}))
            << "pixel " << p;

    const Bytes bgra = rgbPixels(8, 4, 4);
    AtfFile rgba = rgb;
    rgba.format = 1;
    rgba.subBlocks = {jxrSubBlock(kJxr32bppBGRA, 8, 4, bgra, 4, {0, 3})};
    const Bytes alphaLevel = levelOf(rgba.bytes(), kAtfTargetDxt, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(alphaLevel[3], bgra[3]);
    // Pixel 9 of an 8-wide image is (1, 1). Its red is byte 2 in the source, 13 + 7 + 100 = 120,
    // and comes first in the level.
    EXPECT_EQ(alphaLevel[4 * 9], bgra[4 * 9 + 2]);

    // Tiles change nothing of the pixels.
    AtfFile tiled = codedFile(0, 5);
    const Bytes wide = rgbPixels(32, 32, 3);
    tiled.subBlocks = {jxrSubBlock(kJxr24bppBGR, 32, 32, wide, 3, {0, 2, 1, 1})};
    AtfFile whole = tiled;
    whole.subBlocks = {jxrSubBlock(kJxr24bppBGR, 32, 32, wide, 3)};
    EXPECT_EQ(levelOf(tiled.bytes(), kAtfTargetDxt, ok), levelOf(whole.bytes(), kAtfTargetDxt, ok));
    EXPECT_TRUE(ok);
}

TEST(AtfCodedLevelsTest, SubImagesAreCheckedAgainstTheirLevel)
{
    AtfFile wrongFormat = codedFile(0, 2);
    wrongFormat.subBlocks.push_back(jxrSubBlock(kJxr24bppRGB, 4, 4, rgbPixels(4, 4, 3), 3));
    // Starts as true, so the first check passes only if the decode really writes false.
    bool ok = true;
    levelOf(wrongFormat.bytes(), kAtfTargetDxt, ok);
    EXPECT_FALSE(ok) << "24bppRGB where 24bppBGR is expected";

    AtfFile tooWide = codedFile(0, 2);
    tooWide.subBlocks.push_back(jxrSubBlock(kJxr24bppBGR, 5, 4, rgbPixels(5, 4, 3), 3));
    levelOf(tooWide.bytes(), kAtfTargetDxt, ok);
    EXPECT_FALSE(ok);

    AtfFile garbage = codedFile(0, 2);
    garbage.subBlocks.push_back(Bytes{'I', 'I', 0xbc, 1, 9, 9, 9});
    levelOf(garbage.bytes(), kAtfTargetDxt, ok);
    EXPECT_FALSE(ok);

    AtfFile badStream = codedFile(2, 3);
    // An 8 x 8 texture has four blocks and needs 16 index bytes; the stream holds 4. The seven
    // empty slots complete the file, which leaves the stream as the reason for the failure.
    badStream.subBlocks.push_back(lzmaSubBlock(Bytes(4, 1)));
    addEmpty(badStream, 7);
    levelOf(badStream.bytes(), kAtfTargetDxt, ok);
    EXPECT_FALSE(ok) << "an index stream shorter than its blocks";
}

// A narrower, lower image numbers its blocks by its own width and splits at
// its own half height.
TEST(AtfCodedLevelsTest, SmallerEndpointImagesUseTheirOwnGeometry)
{
    AtfFile f = codedFile(2, 4);
    // The index slot is empty while the image slot is filled: either part may be absent, and the
    // index words are then left as they are.
    f.subBlocks.push_back({});
    Bytes image;
    for (uint32_t v : {0x1111u, 0x2222u, 0x3333u, 0x4444u})
        put16(image, v);
    // The level has 4 x 4 blocks, the image is one pixel wide and four high. Its half height is 2,
    // so rows 0 and 1 hold the first colours of blocks 0 and 1, and rows 2 and 3 their second
    // ones.
    f.subBlocks.push_back(jxrSubBlock(kJxr16bppBGR565, 1, 4, image, 2));
    addEmpty(f, 6);
    bool ok = false;
    const Bytes level = levelOf(f.bytes(), kAtfTargetDxt, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(get16(level.data()), 0x1111u);
    EXPECT_EQ(get16(level.data() + 8), 0x2222u) << "block 1 from row 1 of a one-wide image";
    EXPECT_EQ(get16(level.data() + 2), 0x3333u);
    EXPECT_EQ(get16(level.data() + 10), 0x4444u);
    // Block 2, at byte 16, lies beyond the two blocks the image covers and stays zero.
    EXPECT_EQ(get16(level.data() + 16), 0u);
}

TEST(AtfCodedLevelsTest, SixteenBitImagesAreStoredBottomRowFirst)
{
    AtfFile f = codedFile(8, 1);
    Bytes image;
    for (uint32_t v : {0x1234u, 0x5678u, 0x9abcu, 0xdef0u})
        put16(image, v);
    // A row of two 16-bit pixels takes 4 bytes, so the image's top row belongs at offset 4 of the
    // level and its bottom row at offset 0.
    f.subBlocks.push_back(jxrSubBlock(kJxr16bppBGR565, 2, 2, image, 2));
    bool ok = false;
    const Bytes level = levelOf(f.bytes(), kAtfTargetDxt, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(get16(level.data() + 4), 0x1234u) << "pixel (0, 0) in the second row";
    EXPECT_EQ(get16(level.data()), 0x9abcu);
}

// Idle workers, each running its job on a thread of its own; counts the
// packing jobs.
class ThreadWorkerPool final : public BackgroundWorkerPool {
public:
    explicit ThreadWorkerPool(int32_t count) : m_workers(size_t(count)) {}
    // A worker is idle as long as its thread is not joinable, that is, before its first job and
    // again after each join. Acquiring reserves nothing: it counts as busy from startJob on. The
    // pointers handed out lead into m_workers, which keeps the size it was built with.
    int32_t acquireIdleThreads(int32_t wanted, BackgroundWorker** out, bool) override
    {
        int32_t given = 0;
        for (Worker& w : m_workers)
            if (given < wanted && !w.thread.joinable()) {
                if (out)
                    out[given] = &w;
                ++given;
            }
        return given;
    }
    int32_t packJobs() const
    {
        int32_t jobs = 0;
        for (const Worker& w : m_workers)
            jobs += w.packJobs;
        return jobs;
    }

private:
    struct Worker final : BackgroundWorker {
        void startJob(int32_t kind, void* data) override
        {
            // Adds 1 for a packing job and 0 for any other kind, which still runs but is not
            // counted.
            packJobs += kind == kJobAtfPackRows;
            thread = std::thread([data] { static_cast<RowBandRecord*>(data)->run(); });
        }
        void waitForJob() override { thread.join(); }
        std::thread thread;
        int32_t packJobs = 0;
    };
    std::vector<Worker> m_workers;
};

// Endpoint and plain images pack in bands of block rows over the idle
// workers; 1, 2 and 4 of them give the bytes of the serial read.
TEST(AtfCodedLevelsTest, PackingOnWorkersGivesTheSerialBlocks)
{
    const int32_t bw = 64, bh = 64;
    // A 256 x 256 texture gives the 64 x 64 grid of blocks; the plain image further down is 64 x
    // 64 pixels.
    AtfFile dxt = codedFile(2, 8);
    const Bytes dxtBlocks = randomBlocks(size_t(bw * bh), 8, 31);
    dxt.subBlocks.push_back(lzmaSubBlock(blockBytes(dxtBlocks, 8, 4, 4)));
    dxt.subBlocks.push_back(jxrSubBlock(kJxr16bppBGR565, bw, 2 * bh,
                                        endpointImage(bw, bh, [&](int32_t i, int32_t, int32_t, bool second) {
                                            return get16(dxtBlocks.data() + 8 * i + (second ? 2 : 0));
                                        }),
                                        2));
    addEmpty(dxt, 6);
    AtfFile etc1 = codedFile(2, 8);
    const Bytes etcBlocks = etc1Blocks(size_t(bw * bh), 7);
    addEmpty(etc1, 2 + 3);
    etc1.subBlocks.push_back(lzmaSubBlock(blockBytes(etcBlocks, 8, 3, 1)));
    etc1.subBlocks.push_back(lzmaSubBlock(blockBytes(etcBlocks, 8, 4, 4)));
    etc1.subBlocks.push_back(jxrSubBlock(kJxr16bppBGR555, bw, 2 * bh,
                                         endpointImage(bw, bh, [&](int32_t i, int32_t, int32_t, bool second) {
                                             return etc1Endpoint(etcBlocks.data() + 8 * i, second);
                                         }),
                                         2));
    AtfFile plain = codedFile(0, 6);
    plain.subBlocks.push_back(jxrSubBlock(kJxr24bppBGR, 64, 64, rgbPixels(64, 64, 3), 3));
    const struct {
        const char* name;
        Bytes file;
        int32_t target;
    } cases[] = {{"dxt", dxt.bytes(), kAtfTargetDxt}, {"etc1", etc1.bytes(), kAtfTargetEtc1},
                 {"plain", plain.bytes(), kAtfTargetDxt}};
    for (const auto& c : cases) {
        bool ok = false;
        // Read while no pool is installed, as the reference for the runs below. It relies on each
        // pass uninstalling its own pool at the end.
        const Bytes serial = levelOf(c.file, c.target, ok);
        ASSERT_TRUE(ok) << c.name;
        for (int32_t workers : {1, 2, 4}) {
            ThreadWorkerPool pool(workers);
            BackgroundWorkerPool::install(&pool);
            EXPECT_EQ(levelOf(c.file, c.target, ok), serial) << c.name << " on " << workers;
            EXPECT_TRUE(ok);
            // The S3TC index stream takes a worker of its own first.
            if (workers > 1)
                EXPECT_GE(pool.packJobs(), 1) << c.name << " on " << workers;
            BackgroundWorkerPool::install(nullptr);
        }
    }
}

} // namespace
} // namespace coreplayer
