// Software decoding of S3TC blocks in pixels a second against libsquish's
// decompressor (goal: at least its speed), and a coded 2048 x 2048 ATF level
// (LZMA index stream, JPEG XR endpoint image, packing) read for the S3TC
// target against the LZMA SDK's decoder and jxrlib's decode of the same two
// streams alone (goal: at most 1.3x their time). The peak resident size of
// the process is reported beside the times.

#include <benchmark/benchmark.h>

#include <squish.h>
#include <sys/resource.h>

#include <cstdint>
#include <random>
#include <vector>

#include <lzma/LzmaDec.h>

#include "platform/ios/system/BackgroundThreadManager.h"
#include "player/core/player/BackgroundWorkerPool.h"
#include "player/gpu/texture/AtfReader.h"
#include "player/gpu/texture/BlockDecoders.h"
#include "player/gpu/texture/AtfTestFiles.h"

namespace {

using testimages::Bytes;

// Both sides must be multiples of 4, because S3TC stores 4 x 4 pixel blocks: 1024 gives 256 x 256
// blocks with no partial ones at the edges.
constexpr int32_t kSide = 1024;
// Tied to the log2 sizes in codedLevel(), where 11 stands for 2048; change both together.
constexpr int32_t kLevelSide = 2048;

// A fixed seed gives the same bytes on each run, so timings of different runs compare the same
// work. Each byte is the low eight bits of one draw.
Bytes randomBytes(size_t size, uint32_t seed)
{
    std::mt19937 random(seed);
    Bytes out(size);
    for (uint8_t& v : out)
        v = uint8_t(random());
    return out;
}

// The unit is the block size in bytes: 8 picks the DXT1 data (256 * 256 * 8 = 524288 bytes), and
// any other value picks the DXT5 data, twice as long. Both arrays are built on the first call and
// live until exit, so the returned reference stays valid.
const Bytes& blocks(size_t unit)
{
    static const Bytes dxt1 = randomBytes(size_t(kSide / 4) * (kSide / 4) * 8, 1);
    static const Bytes dxt5 = randomBytes(size_t(kSide / 4) * (kSide / 4) * 16, 2);
    return unit == 8 ? dxt1 : dxt5;
}

double peakResidentMegabytes()
{
    // Linux counts ru_maxrss in kilobytes, so dividing by 1024 gives megabytes. It is the
    // high-water mark of the whole process and never falls: a benchmark that runs later also shows
    // the peaks of those before it.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024;
}

// Call it after the timing loop, when state.iterations() is final. An item is a pixel, so the
// reported rate is pixels a second.
void finish(benchmark::State& state, int64_t pixels)
{
    state.SetItemsProcessed(state.iterations() * pixels);
    state.counters["peak_rss_mb"] = peakResidentMegabytes();
}

void BM_Dxt1Ours(benchmark::State& state)
{
    // One 32-bit word for each pixel, allocated outside the loop so that only the decoding is
    // timed. The squish cases write four separate bytes for each pixel, which comes to the same 4
    // MiB.
    std::vector<uint32_t> out(size_t(kSide) * kSide);
    for (auto _ : state) {
        coreplayer::decodeDxt1Image(blocks(8).data(), out.data(), kSide, kSide);
        benchmark::DoNotOptimize(out.data());
    }
    finish(state, int64_t(kSide) * kSide);
}

void BM_Dxt1Squish(benchmark::State& state)
{
    std::vector<uint8_t> out(size_t(kSide) * kSide * 4);
    for (auto _ : state) {
        squish::DecompressImage(out.data(), kSide, kSide, blocks(8).data(), squish::kDxt1);
        benchmark::DoNotOptimize(out.data());
    }
    finish(state, int64_t(kSide) * kSide);
}

void BM_Dxt5Ours(benchmark::State& state)
{
    std::vector<uint32_t> out(size_t(kSide) * kSide);
    for (auto _ : state) {
        coreplayer::decodeDxt5Image(blocks(16).data(), out.data(), kSide, kSide);
        benchmark::DoNotOptimize(out.data());
    }
    finish(state, int64_t(kSide) * kSide);
}

void BM_Dxt5Squish(benchmark::State& state)
{
    std::vector<uint8_t> out(size_t(kSide) * kSide * 4);
    for (auto _ : state) {
        squish::DecompressImage(out.data(), kSide, kSide, blocks(16).data(), squish::kDxt5);
        benchmark::DoNotOptimize(out.data());
    }
    finish(state, int64_t(kSide) * kSide);
}

// The DXT part of a code-2 level: its index stream and endpoint image.
struct CodedLevel {
    Bytes index;
    Bytes image;
    Bytes file;
};

// Encodes the level once, on the first call. Both coded benchmarks take it from here, so they
// decode identical streams.
const CodedLevel& codedLevel()
{
    static const CodedLevel level = [] {
        CodedLevel made;
        const int32_t bw = kLevelSide / 4, bh = kLevelSide / 4;
        // Four index bytes for each block, 512 * 512 * 4 = 1 MiB. Random bytes hardly compress,
        // which keeps the LZMA decoder busy for the full length.
        Bytes indices = randomBytes(size_t(bw) * size_t(bh) * 4, 3);
        made.index = testimages::lzmaSubBlock(indices);
        Bytes endpoints;
        for (int32_t y = 0; y < 2 * bh; ++y)
            for (int32_t x = 0; x < bw; ++x) {
                // A smooth 5-6-5 colour, stored low byte first; x / 16 reaches 31 at most, so it
                // fits its five bits without a modulo. At x = 100, y = 200 the parts are 6, 25 and
                // 9, giving 0x3329, pushed as 0x29 and then 0x33. The image has two such values
                // for each block, hence 2 * bh rows.
                const uint32_t v = uint32_t(x / 16) << 11 | uint32_t(y / 8 % 64) << 5 | uint32_t((x + y) / 32 % 32);
                endpoints.push_back(uint8_t(v));
                endpoints.push_back(uint8_t(v >> 8));
            }
        made.image = testimages::jxrSubBlock(0x0a, bw, 2 * bh, endpoints, 2);
        testimages::AtfFile file;
        file.version = 2;
        file.format = 2;
        file.log2Width = file.log2Height = 11;
        file.levels = 2;
        // Each of the two levels has eight sub-block entries. Only the first two of the first
        // level hold data, and the loop below adds the eight empty ones of the second.
        file.subBlocks = {made.index, made.image, {}, {}, {}, {}, {}, {}};
        for (int32_t i = 0; i < 8; ++i)
            file.subBlocks.push_back({});
        made.file = file.bytes();
        return made;
    }();
    return level;
}

// The index stream runs on a worker of the shell's pool while the endpoint
// image decodes, as in the player; argument 0 reads without the pool.
void BM_CodedLevelRead(benchmark::State& state)
{
    static vyr::BackgroundThreadManager workers;
    // The pool is process-wide state, so it is set before any reader exists and cleared again
    // after the loop; otherwise later benchmarks would run with it too.
    coreplayer::BackgroundWorkerPool::install(state.range(0) ? &workers : nullptr);
    const CodedLevel& level = codedLevel();
    for (auto _ : state) {
        coreplayer::AtfReader reader(66, level.file.data(), level.file.size(), true);
        if (!reader.decode(coreplayer::kAtfTargetDxt))
            state.SkipWithError("the level did not decode");
        benchmark::DoNotOptimize(reader.output());
    }
    coreplayer::BackgroundWorkerPool::install(nullptr);
    finish(state, int64_t(kLevelSide) * kLevelSide);
}

// The LZMA SDK takes its allocator as a pair of callbacks with a context pointer, unused here.
// What lzmaAlloc hands out comes back through lzmaFree, so the two must stay matched.
void* lzmaAlloc(void*, size_t size)
{
    return malloc(size);
}

void lzmaFree(void*, void* address)
{
    free(address);
}

// The anchor: the two streams decoded by their libraries alone.
void BM_CodedStreamsAlone(benchmark::State& state)
{
    const CodedLevel& level = codedLevel();
    const size_t indexBytes = size_t(kLevelSide / 4) * (kLevelSide / 4) * 4;
    std::vector<uint8_t> indices(indexBytes);
    const int32_t bw = kLevelSide / 4, bh = kLevelSide / 4;
    std::vector<uint8_t> pixels(size_t(bw) * 2 * size_t(2 * bh) + 64);
    for (auto _ : state) {
        // LzmaDecode takes both sizes by pointer and overwrites them with the bytes written and
        // consumed, so they are set anew in every pass. The input length leaves out the properties
        // at the head of the stream, which are passed separately.
        SizeT out = indexBytes, in = level.index.size() - LZMA_PROPS_SIZE;
        ELzmaStatus status;
        ISzAlloc alloc{lzmaAlloc, lzmaFree};
        LzmaDecode(indices.data(), &out, level.index.data() + LZMA_PROPS_SIZE, &in, level.index.data(), LZMA_PROPS_SIZE,
                   LZMA_FINISH_ANY, &status, &alloc);
        WMPStream* stream = nullptr;
        PKImageDecode* decoder = nullptr;
        CreateWS_Memory(&stream, const_cast<uint8_t*>(level.image.data()), level.image.size());
        PKImageDecode_Create_WMP(&decoder);
        decoder->Initialize(decoder, stream);
        const PKRect rect{0, 0, bw, 2 * bh};
        // The stride is in bytes: 512 pixels of 16 bits make 1024 bytes a row.
        decoder->Copy(decoder, &rect, pixels.data(), U32(bw * 2));
        // The decoder reads from the stream, so it is released before the stream is closed.
        decoder->Release(&decoder);
        CloseWS_Memory(&stream);
        benchmark::DoNotOptimize(pixels.data());
    }
    finish(state, int64_t(kLevelSide) * kLevelSide);
}

BENCHMARK(BM_Dxt1Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dxt1Squish)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dxt5Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dxt5Squish)->Unit(benchmark::kMillisecond);
// With the pool, part of the work happens off the benchmark's own thread, whose processor time
// would miss it; elapsed time counts the wait. The yardstick below uses the same clock so that the
// two compare.
BENCHMARK(BM_CodedLevelRead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CodedStreamsAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
