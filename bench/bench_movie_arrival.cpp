// A 30 MB movie through receiveBytes in 64 KiB chunks against one bare
// decompression of the same body in the same binary: zlib's inflate for CWS,
// the LZMA SDK's buffer decoder for ZWS. Goal: at most 1.2 times the
// yardstick's time. The movie image is the only copy: peak memory is the
// declared length plus one byte (printed at the start).

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include <lzma/LzmaDec.h>

#include "BenchSupport.h"
#include "player/swf/ScriptPlayer.h"
#include "tools/swf/MovieBuilder.h"
#include "tools/swf/MovieWriter.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr size_t kChunk = 64 * 1024;
// 300 tags of 100,000 bytes give the 30 MB body. The tag count is a multiple of ten, so the last
// tag is also followed by a frame, the 30th.
constexpr size_t kBinaryTagBytes = 100 * 1000;
constexpr int kBinaryTags = 300;

// Binary tags of text-like, moderately compressible bytes, a frame every ten.
Bytes makeMovie(swfbuild::Compression compression)
{
    swfbuild::MovieBuilder builder;
    builder.header().version = 13;
    builder.header().compression = compression;
    // The fixed seed makes the same movie in every run, so times from different runs stay
    // comparable.
    std::mt19937 random(7);
    Bytes data(kBinaryTagBytes);
    for (int tag = 0; tag < kBinaryTags; ++tag) {
        // Most bytes fall in the twelve letters from 'a' to 'l'. Every 97th gets up to 99 more, at
        // most 97 + 11 + 99 = 207, which still fits in a byte.
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = static_cast<uint8_t>('a' + random() % 12 + (i % 97 == 0 ? random() % 100 : 0));
        builder.defineBinaryData(static_cast<uint16_t>(tag + 1), data);
        if (tag % 10 == 9)
            builder.showFrame();
    }
    builder.end();
    return builder.bytes();
}

const Bytes& cwsMovie()
{
    // Built on the first call and then kept. main asks for both movies before it runs the
    // benchmarks, so building and compressing are not timed.
    static const Bytes movie = makeMovie(swfbuild::Compression::Zlib);
    return movie;
}

const Bytes& zwsMovie()
{
    static const Bytes movie = makeMovie(swfbuild::Compression::Lzma);
    return movie;
}

// The length in the header is little-endian and counts the uncompressed movie with its 8 header
// bytes. Bytes 80 C3 C9 01 in hex read as 0x01C9C380, which is 30,000,000. The top byte is cast
// before the shift because a value of 128 or more would not fit in a signed int.
uint32_t declaredLength(const Bytes& movie)
{
    return movie[4] | movie[5] << 8 | movie[6] << 16 | static_cast<uint32_t>(movie[7]) << 24;
}

void receive(benchmark::State& state, const Bytes& movie)
{
    for (auto _ : state) {
        // A new player for each pass, so every load starts from nothing; making and destroying it
        // is part of the time.
        coreplayer::ScriptPlayer player(nullptr);
        for (size_t at = 0; at < movie.size(); at += kChunk) {
            const size_t n = std::min(kChunk, movie.size() - at);
            player.receiveBytes(movie.data() + at, static_cast<int32_t>(n), true);
        }
        // Checked in every pass, since a load that stopped early would otherwise show up as a fast
        // one.
        if (player.framesLoaded() != coreplayer::ScriptPlayer::kAllFramesLoaded || player.loadError())
            state.SkipWithError("the movie did not load");
        benchmark::DoNotOptimize(player.image());
    }
    // Bytes are counted uncompressed here and in both yardsticks, so the rates do not depend on
    // how well a movie was packed.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(declaredLength(movie)));
}

void BM_MovieReceiveCws(benchmark::State& state)
{
    receive(state, cwsMovie());
}

void BM_MovieReceiveZws(benchmark::State& state)
{
    receive(state, zwsMovie());
}

void BM_YardstickInflateCws(benchmark::State& state)
{
    const Bytes& movie = cwsMovie();
    for (auto _ : state) {
        // Allocated and zeroed in each pass at the size of the movie image, so the yardstick also
        // pays for its memory.
        auto* image = static_cast<uint8_t*>(std::calloc(declaredLength(movie) + 1, 1));
        z_stream stream{};
        inflateInit2(&stream, 15);
        // The first 8 bytes, signature, version and length, are stored uncompressed in a CWS file;
        // the zlib stream starts right after them. The output leaves the same 8 bytes free at the
        // front of the image.
        stream.next_in = const_cast<Bytef*>(movie.data() + 8);
        stream.avail_in = static_cast<uInt>(movie.size() - 8);
        stream.next_out = image + 8;
        stream.avail_out = declaredLength(movie) - 8;
        // All input and all output space are there from the start, so one call with Z_FINISH has
        // to reach the end of the stream; any other result is an error.
        if (inflate(&stream, Z_FINISH) != Z_STREAM_END)
            state.SkipWithError("inflate failed");
        inflateEnd(&stream);
        benchmark::DoNotOptimize(image);
        std::free(image);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(declaredLength(movie)));
}

void* lzmaAlloc(void*, size_t size)
{
    return std::malloc(size);
}

void lzmaFree(void*, void* address)
{
    std::free(address);
}

void BM_YardstickInflateZws(benchmark::State& state)
{
    const Bytes& movie = zwsMovie();
    ISzAlloc alloc{lzmaAlloc, lzmaFree};
    for (auto _ : state) {
        auto* image = static_cast<uint8_t*>(std::calloc(declaredLength(movie) + 1, 1));
        CLzmaDec decoder;
        LzmaDec_Construct(&decoder);
        // A ZWS file has 4 more bytes, the compressed length, after the 8-byte header. The 5 LZMA
        // property bytes therefore start at 12 and the data at 17.
        LzmaDec_Allocate(&decoder, movie.data() + 12, LZMA_PROPS_SIZE, &alloc);
        LzmaDec_Init(&decoder);
        // The decoder replaces both lengths with the amounts it wrote and read, so they are set
        // again in each pass.
        SizeT outLength = declaredLength(movie) - 8;
        SizeT inLength = movie.size() - 17;
        ELzmaStatus status;
        if (LzmaDec_DecodeToBuf(&decoder, image + 8, &outLength, movie.data() + 17, &inLength, LZMA_FINISH_END, &status) != SZ_OK)
            state.SkipWithError("LZMA decoding failed");
        LzmaDec_Free(&decoder, &alloc);
        benchmark::DoNotOptimize(image);
        std::free(image);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(declaredLength(movie)));
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Comes before the first movie is built and the first player is made.
    bench::initApplicationHeap();
    // Evaluating these arguments builds both movies, ahead of any timing.
    std::printf("movie image %u bytes (+1): the peak of a load; CWS file %zu bytes, ZWS file %zu bytes\n", declaredLength(cwsMovie()),
                cwsMovie().size(), zwsMovie().size());
    bench::registerPair("BM_MovieReceiveCws", BM_MovieReceiveCws, "BM_YardstickInflateCws", BM_YardstickInflateCws, 0);
    bench::registerPair("BM_MovieReceiveZws", BM_MovieReceiveZws, "BM_YardstickInflateZws", BM_YardstickInflateZws, 0);
    bench::runWithRatios({"MovieReceive", "YardstickInflate", "time against the bare decompression (goal <= 1.2)", false, 40, nullptr});
    benchmark::Shutdown();
    return 0;
}
