// ByteArray's compress and uncompress of generated text (1, 16 and 64 MiB)
// against zlib called directly at the same level and window: the goal is
// within 1.1x. LZMA (1 MiB: level 9 is slow) is reported against the LZMA
// SDK's encoder and decoder called directly.

#include <zlib.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

extern "C" {
#include "LzmaDec.h"
#include "LzmaEnc.h"
}

#include "BenchSupport.h"
#include "BenchToplevel.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/builtins/bytes/ByteArrayCompressor.h"
#include "vm/builtins/bytes/ByteArrayObject.h"
#include "vm/core/NativeClassTable.h"
#include "vm/core/Toplevel.h"
#include "vm/gc/GCRoot.h"

namespace {

using razuvez::ByteArrayCompressor;

// Times ByteArray's coders against zlib and the LZMA SDK on the same generated text. The ByteArray
// side works on one array shared by its benchmarks: refill() loads it outside the timed part, and
// the coder then replaces its contents in place. The direct side works on plain vectors. The main
// function registers this struct as a garbage collection root and fills it before any benchmark
// runs, which keeps the toplevel and the array alive. The registered cases hold only an algorithm
// or window size and an input size, and fetch their text when they run.
struct Held {
    razuvez::Toplevel* toplevel = nullptr;
    razuvez::ByteArrayObject* bytes = nullptr;
};
Held g_held;

std::vector<uint8_t> generatedText(size_t size)
{
    std::vector<uint8_t> text;
    text.reserve(size);
    uint32_t noise = 1;
    while (text.size() < size) {
        noise = noise * 1103515245 + 12345;
        // The top 12 bits of the noise give a record number from 0 to 4095, and the field follows
        // from the length so far. The text is thus repetitive but not constant, and the same in
        // each run.
        const std::string line = "record " + std::to_string(noise >> 20) + " of the sample, field " +
                                 std::to_string(text.size() % 977) + "\n";
        text.insert(text.end(), line.begin(), line.end());
    }
    // Lines are appended whole and may pass the wanted size, so the last one is cut.
    text.resize(size);
    return text;
}

const std::vector<uint8_t>& input(size_t size)
{
    // Slots are indexed by whole mebibytes, so 64 MiB is the largest size. A size such as 1.5 MiB
    // would share slot 1 with 1 MiB and get whichever text was made first. The outer vector never
    // grows, so returned references stay valid.
    static std::vector<std::vector<uint8_t>> texts(65);
    const size_t mebibytes = size >> 20;
    if (texts[mebibytes].empty())
        texts[mebibytes] = generatedText(size);
    return texts[mebibytes];
}

std::vector<uint8_t> zlibCompressed(const std::vector<uint8_t>& text, int windowBits)
{
    z_stream stream{};
    // The sign of windowBits picks the format: 15 writes a zlib header and checksum, -15 a raw
    // deflate stream, both with a 32 KiB window.
    deflateInit2(&stream, 9, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    // The bound depends on the parameters just set, so it is asked for after the initialisation.
    // With that much room a single deflate call can finish the stream.
    std::vector<uint8_t> out(deflateBound(&stream, uLong(text.size())));
    stream.next_in = const_cast<Bytef*>(text.data());
    stream.avail_in = uInt(text.size());
    stream.next_out = out.data();
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// The array holds the bytes again, in storage of their size as when they
// arrive; outside the timed part.
void refill(const std::vector<uint8_t>& bytes)
{
    razuvez::ByteArray& array = g_held.bytes->byteArray();
    array.clear();
    // Position 0 is set explicitly so that the write starts at the front, wherever the last run
    // left the position.
    array.setPosition(0);
    g_held.bytes->stream().write(bytes.data(), uint32_t(bytes.size()));
}

void byteArrayCompress(benchmark::State& state, ByteArrayCompressor::Algorithm algorithm, size_t size)
{
    const std::vector<uint8_t>& text = input(size);
    for (auto _ : state) {
        state.PauseTiming();
        // Compression works in place, so without a refill the second iteration would compress the
        // output of the first.
        refill(text);
        state.ResumeTiming();
        ByteArrayCompressor(g_held.bytes->byteArray()).compress(algorithm);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void byteArrayUncompress(benchmark::State& state, ByteArrayCompressor::Algorithm algorithm, size_t size)
{
    const std::vector<uint8_t>& text = input(size);
    refill(text);
    ByteArrayCompressor(g_held.bytes->byteArray()).compress(algorithm);
    razuvez::ByteArray& array = g_held.bytes->byteArray();
    // Copied out of the array because uncompress overwrites it; each iteration loads the
    // compressed bytes again from this copy.
    const std::vector<uint8_t> compressed(array.buffer()->data(), array.buffer()->data() + array.length());
    for (auto _ : state) {
        state.PauseTiming();
        refill(compressed);
        state.ResumeTiming();
        ByteArrayCompressor(array).uncompress(algorithm);
    }
    // Counts the uncompressed size, as the compressing cases do, so rates in both directions use
    // the same unit.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void zlibCompress(benchmark::State& state, int windowBits, size_t size)
{
    const std::vector<uint8_t>& text = input(size);
    // Each iteration sets up a new zlib stream and output vector, so both are part of the direct
    // time.
    for (auto _ : state)
        benchmark::DoNotOptimize(zlibCompressed(text, windowBits));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void zlibUncompress(benchmark::State& state, int windowBits, size_t size)
{
    const std::vector<uint8_t>& text = input(size);
    const std::vector<uint8_t> compressed = zlibCompressed(text, windowBits);
    // Sized to the whole text, so one inflate call with Z_FINISH can deliver everything.
    std::vector<uint8_t> out(text.size());
    for (auto _ : state) {
        z_stream stream{};
        // Has to be the value used for compressing: a raw stream has no header, and inflate with
        // 15 would reject it.
        inflateInit2(&stream, windowBits);
        stream.next_in = const_cast<Bytef*>(compressed.data());
        stream.avail_in = uInt(compressed.size());
        stream.next_out = out.data();
        stream.avail_out = uInt(out.size());
        benchmark::DoNotOptimize(inflate(&stream, Z_FINISH));
        inflateEnd(&stream);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void* sdkAlloc(void*, size_t size) { return malloc(size); }
void sdkFree(void*, void* address) { free(address); }
// The SDK obtains its memory through these two callbacks. Both ignore their first argument, the
// allocator itself, as malloc needs no state.
ISzAlloc g_sdkAlloc = {&sdkAlloc, &sdkFree};

std::vector<uint8_t> sdkCompressed(const std::vector<uint8_t>& text, uint8_t properties[5])
{
    CLzmaEncProps props;
    // Marks the settings as unset, so it has to come before the assignments; the encoder derives
    // the remaining ones from the level.
    LzmaEncProps_Init(&props);
    props.level = 9;
    // A dictionary of 1 MiB spans the entire input of the LZMA cases, so matches can reach back to
    // its start.
    props.dictSize = 1 << 20;
    props.numThreads = 1;
    // Leaves half the input plus 4096 bytes to spare: 1 MiB of text gets 1576960 bytes.
    std::vector<uint8_t> out(text.size() + text.size() / 2 + 4096);
    // Goes in as the capacity and comes back as the number of bytes written, to which the vector
    // is then cut.
    SizeT length = out.size();
    SizeT propsSize = 5;
    // The five property bytes are returned apart from the data, and the decoder can't start
    // without them. The 0 after them leaves out the end mark, so the decoder has to know the
    // output size.
    LzmaEncode(out.data(), &length, text.data(), text.size(), &props, properties, &propsSize, 0, nullptr, &g_sdkAlloc,
               &g_sdkAlloc);
    out.resize(length);
    return out;
}

void sdkCompress(benchmark::State& state, size_t size)
{
    const std::vector<uint8_t>& text = input(size);
    uint8_t properties[5];
    for (auto _ : state)
        benchmark::DoNotOptimize(sdkCompressed(text, properties));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void sdkUncompress(benchmark::State& state, size_t size)
{
    const std::vector<uint8_t>& text = input(size);
    uint8_t properties[5];
    // This call also fills in the properties that the decoding loop reads, so it has to come
    // first.
    const std::vector<uint8_t> compressed = sdkCompressed(text, properties);
    std::vector<uint8_t> out(text.size());
    for (auto _ : state) {
        // LzmaDecode overwrites both lengths with the amounts it used, so they are set again for
        // each iteration.
        SizeT outLength = out.size();
        SizeT inLength = compressed.size();
        ELzmaStatus status;
        benchmark::DoNotOptimize(LzmaDecode(out.data(), &outLength, compressed.data(), &inLength, properties, 5,
                                            LZMA_FINISH_ANY, &status, &g_sdkAlloc));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

using Case = std::function<void(benchmark::State&)>;

// "<algorithm>_<operation>/<side>/<n>MiB"
std::string caseName(const char* algorithm, const char* operation, const char* side, size_t mebibytes)
{
    // The parts are joined without separators, so callers supply the underscore and slashes:
    // "zlib", "_compress", "/direct/" and 16 give "zlib_compress/direct/16MiB". The side has to
    // keep its "/bytearray" or "/direct", the strings given to runWithRatios.
    std::string name = algorithm;
    for (const std::string& part : {std::string(operation), std::string(side), std::to_string(mebibytes)})
        name.append(part);
    name.append("MiB");
    return name;
}

void registerZlib(const char* name, ByteArrayCompressor::Algorithm algorithm, int windowBits)
{
    for (size_t mebibytes : {1, 16, 64}) {
        const size_t size = mebibytes << 20;
        // The lambdas capture by value because they run only after this function has returned.
        bench::registerPair(caseName(name, "_compress", "/bytearray/", mebibytes),
                            Case([=](benchmark::State& s) { byteArrayCompress(s, algorithm, size); }),
                            caseName(name, "_compress", "/direct/", mebibytes),
                            Case([=](benchmark::State& s) { zlibCompress(s, windowBits, size); }), 0);
        bench::registerPair(caseName(name, "_uncompress", "/bytearray/", mebibytes),
                            Case([=](benchmark::State& s) { byteArrayUncompress(s, algorithm, size); }),
                            caseName(name, "_uncompress", "/direct/", mebibytes),
                            Case([=](benchmark::State& s) { zlibUncompress(s, windowBits, size); }), 0);
    }
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const bench::BenchCollector collector;
    // Registered while the pointers are still null, so the toplevel is already covered when
    // creating the class and the array allocates. Declared after the collector, the root is also
    // destroyed before it.
    TVgc::GCRoot root(collector.gc(), &g_held, sizeof g_held);
    g_held.toplevel = bench::newBuiltinToplevel(collector.gc());
    auto* byteArrayClass = static_cast<razuvez::ClassClosure*>(
        g_held.toplevel->builtinClasses()->getOrCreateClass(razuvez::builtin::classes::zephyl_utils_ByteArray));
    // Slot 0 carries the class itself as receiver; the argument count of 0 doesn't include it.
    razuvez::Atom argv0[1] = {byteArrayClass->toAtom()};
    g_held.bytes = static_cast<razuvez::ByteArrayObject*>(razuvez::atomObject(byteArrayClass->construct(0, argv0)));

    using Algorithm = ByteArrayCompressor::Algorithm;
    registerZlib("zlib", Algorithm::Zlib, 15);
    registerZlib("deflate", Algorithm::Deflate, -15);
    // A constant expression, so the lambdas below can use it without a capture.
    constexpr size_t kLzmaSize = 1 << 20;
    bench::registerPair("lzma_compress/bytearray/1MiB",
                        Case([](benchmark::State& s) { byteArrayCompress(s, Algorithm::Lzma, kLzmaSize); }),
                        "lzma_compress/direct/1MiB", Case([](benchmark::State& s) { sdkCompress(s, kLzmaSize); }), 0);
    bench::registerPair("lzma_uncompress/bytearray/1MiB",
                        Case([](benchmark::State& s) { byteArrayUncompress(s, Algorithm::Lzma, kLzmaSize); }),
                        "lzma_uncompress/direct/1MiB", Case([](benchmark::State& s) { sdkUncompress(s, kLzmaSize); }),
                        0);
    bench::runWithRatios({"/bytearray", "/direct",
                          "Time of ByteArray's coders over zlib and the LZMA SDK called directly (goal for zlib and "
                          "deflate: 1.10 or less):",
                          false, 40, nullptr});
    benchmark::Shutdown();
    return 0;
}
