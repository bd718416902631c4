// Loader.loadBytes to "complete" as the code of a movie, for a 10 MB PNG of
// noise and a 10 MB zlib movie (a binary tag of 20 MB of half-compressible
// bytes), against libpng's own decode of the same PNG into RGBA and zlib's
// inflate of the same movie body, in the same program. Goal: at most 1.5
// times the yardstick's time. The process's peak resident size follows each
// case (the LoaderInfo's bytes copy the file).
//
// The scene is the event tests' movie set-up; each load replaces the last
// content, outside the timing.

#include <benchmark/benchmark.h>
#include <png.h>
#include <sys/resource.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "ApiSceneBenchSupport.h"
#include "BenchSupport.h"
#include "player/core/vm/CodeContextScope.h"
#include "player/core/vm/MovieScriptEnv.h"
#include "player/core/vm/PlayerCodeContext.h"
#include "player/net/security/SecurityContext.h"
#include "player/net/security/SecurityContextTable.h"
#include "player/net/security/SecurityDomainRecord.h"
#include "tests/api/EventTestSupport.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/bytes/ByteArrayObject.h"

namespace {

using namespace coreplayer;
using namespace coreplayer::api;

// Builds a noise PNG and a deflated movie in memory, then times loading each through a script
// Loader against decoding the same bytes with libpng or zlib directly. main makes both files
// before the scene starts, because the cases only read them. LoaderScene makes one Loader with one
// "complete" listener and reuses them for every load, telling success by the listener's counter.
// Between rounds the content is unloaded with the timer paused. Both sides of a pair count the
// packed file's size as their bytes, so their rates compare directly.
constexpr uint32_t kPngSide = 1600;       // RGBA noise: 10.24 MB of pixels
constexpr size_t kMovieDataBytes = 20 << 20; // 4 bits of entropy a byte: about 10 MB deflated

std::vector<uint8_t> g_png;
std::vector<uint8_t> g_cws;

// The fixed seed gives the same pixels in every run, and noise hardly compresses, so the file
// stays about as large as its pixels. An empty vector means that libpng failed, which main checks.
std::vector<uint8_t> makeNoisePng()
{
    std::vector<uint8_t> pixels(size_t(kPngSide) * kPngSide * 4);
    std::mt19937 random(7);
    for (uint8_t& byte : pixels)
        byte = uint8_t(random());
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = kPngSide;
    image.height = kPngSide;
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With a null buffer, libpng only reports the size needed; the second call writes the file and
    // sets size to the bytes really used, hence the resize after it.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr))
        return {};
    std::vector<uint8_t> file(size);
    if (!png_image_write_to_memory(&image, file.data(), &size, 0, pixels.data(), 0, nullptr))
        return {};
    file.resize(size);
    return file;
}

// Low byte first; bits above the sixteenth are dropped. The binary tag's header, 87 << 6 | 0x3f =
// 0x15ff, goes out as ff 15.
void putU16(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

void putU32(std::vector<uint8_t>& out, uint32_t value)
{
    putU16(out, value & 0xffff);
    putU16(out, value >> 16);
}

// A version 10 movie of one frame holding one binary tag, deflated behind
// its first 8 bytes.
std::vector<uint8_t> makeZlibMovie()
{
    constexpr uint32_t kDefineBinaryData = 87;
    std::vector<uint8_t> body = {0x00}; // an empty frame rectangle
    putU16(body, 24 << 8);              // 24 frames a second
    putU16(body, 1);
    // A tag header holds the code above a 6-bit length; 0x3f there says that a 32-bit length
    // follows, which data of this size needs.
    putU16(body, kDefineBinaryData << 6 | 0x3f);
    // The tag's length covers a 2-byte id and 4 reserved bytes as well as the data: 6 + 20,971,520
    // = 20,971,526.
    putU32(body, uint32_t(6 + kMovieDataBytes));
    putU16(body, 1);
    putU32(body, 0);
    std::mt19937 random(11);
    const size_t dataAt = body.size();
    body.resize(dataAt + kMovieDataBytes);
    for (size_t i = dataAt; i < body.size(); ++i)
        body[i] = uint8_t(random() & 0x0f);
    putU16(body, 1 << 6); // ShowFrame
    putU16(body, 0);      // End
    std::vector<uint8_t> movie = {'C', 'W', 'S', 10};
    // The header gives the unpacked length, its own 8 bytes included; BM_YardstickCws subtracts
    // them again to size its buffer.
    putU32(movie, uint32_t(8 + body.size()));
    // packed goes in as the room available, at its worst case, and comes back as the bytes
    // written, so the movie is cut to size afterwards.
    uLongf packed = compressBound(uLong(body.size()));
    movie.resize(8 + packed);
    if (compress2(movie.data() + 8, &packed, body.data(), uLong(body.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
        return {};
    movie.resize(8 + packed);
    return movie;
}

class LoaderScene : public bench::ApplicationHeapScene<EventApiFixture> {
public:
    using EventApiFixture::raised;

    // Returns false if anything raised while the Loader was being made; made is set last, so a
    // block left halfway does not count as success. The sandbox is set before the code context is
    // fetched, and the listener is added once, for all later loads.
    bool start()
    {
        SetUp();
        showTree();
        // The Loader's code is the shown movie's, in a sandbox of its own.
        movie->setSecurityContext(hold(player->securityContexts().createContext(
            UrlResolution::fromString("http://127.0.0.1/main.swf", nullptr), kSandboxRemote, 10, true, false)));
        code = core->movieScriptEnv(&movie->scriptSide())->codeContext();
        bool made = false;
        const auto onStart = raised([&] {
            // Made outside the movie's code, as the event tests make theirs.
            const razuvez::Atom heard = listener("complete", [this](EventObject*) { ++completes; });
            CodeContextScope scope(core, code);
            razuvez::VmObject* loaderClass = toplevel->apiClass(classes::zephyl_display_Loader);
            razuvez::Atom argv[1] = {loaderClass->toAtom()};
            loader = hold(razuvez::atomObject(loaderClass->construct(0, argv)))->toAtom();
            add(get(loader, "contentLoaderInfo"), "complete", heard);
            made = true;
        });
        if (onStart.raised)
            std::fprintf(stderr, "the Loader could not be made: %s\n", onStart.text.c_str());
        return made && !onStart.raised;
    }

    void stop() { TearDown(); }

    // Copies the file into a new script ByteArray. The length is set first so that dataPointer has
    // room for the copy; the file's size must fit in 32 bits.
    razuvez::Atom bytesOf(const std::vector<uint8_t>& file)
    {
        razuvez::VmObject* bytesClass = toplevel->builtinClass(razuvez::builtin::classes::zephyl_utils_ByteArray);
        razuvez::Atom argv[1] = {bytesClass->toAtom()};
        auto* made = static_cast<razuvez::ByteArrayObject*>(hold(razuvez::atomObject(bytesClass->construct(0, argv))));
        made->byteArray().setLength(uint32_t(file.size()));
        std::memcpy(made->byteArray().dataPointer(), file.data(), file.size());
        return made->toAtom();
    }

    // One loadBytes as the movie's code; whether "complete" came.
    bool loadToComplete(razuvez::Atom bytes)
    {
        const int64_t before = completes;
        const auto loaded = raised([&] {
            CodeContextScope scope(core, code);
            call(loader, "loadBytes", {bytes});
        });
        if (loaded.raised)
            std::fprintf(stderr, "loadBytes raised %s\n", loaded.text.c_str());
        // The counter must have risen by exactly one by the time the call returns, so an event
        // that came later, or came twice, counts as a failure.
        return !loaded.raised && completes == before + 1;
    }

    void unloadContent()
    {
        raised([&] {
            CodeContextScope scope(core, code);
            call(loader, "unload", {});
        });
        settle();
    }

private:
    PlayerCodeContext* code = nullptr;
    razuvez::Atom loader = razuvez::undefinedAtom;
    int64_t completes = 0;
};

// loadBytesOf uses this without a null check, so the load cases can run only inside main's
// runInScene.
LoaderScene* g_scene = nullptr;

// Linux gives ru_maxrss in kilobytes, so 512,000 is shown as 500. It is the peak of the whole
// process and never falls, so a case's figure includes what earlier cases reached.
void reportPeak(benchmark::State& state)
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_MB"] = double(usage.ru_maxrss) / 1024;
}

void loadBytesOf(benchmark::State& state, const std::vector<uint8_t>& file)
{
    // Made once, before the timing, so the rounds measure the load and not the copy into the
    // ByteArray.
    const razuvez::Atom bytes = g_scene->bytesOf(file);
    for (auto _ : state) {
        if (!g_scene->loadToComplete(bytes)) {
            state.SkipWithError("the load did not complete");
            return;
        }
        state.PauseTiming();
        g_scene->unloadContent();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size()));
    reportPeak(state);
}

void BM_LoadBytesPng(benchmark::State& state) { loadBytesOf(state, g_png); }

void BM_LoadBytesCws(benchmark::State& state) { loadBytesOf(state, g_cws); }

void BM_YardstickPng(benchmark::State& state)
{
    // Kept outside the loop, so only the first round allocates; later resizes ask for the same
    // size.
    std::vector<uint8_t> pixels;
    for (auto _ : state) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_memory(&image, g_png.data(), g_png.size())) {
            state.SkipWithError("libpng refused the file");
            return;
        }
        // Must be set before PNG_IMAGE_SIZE, which works out the buffer from the format: 1600 ×
        // 1600 × 4 bytes for RGBA.
        image.format = PNG_FORMAT_RGBA;
        pixels.resize(PNG_IMAGE_SIZE(image));
        if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
            state.SkipWithError("libpng did not decode the file");
            return;
        }
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(g_png.size()));
    reportPeak(state);
}

void BM_YardstickCws(benchmark::State& state)
{
    const uint32_t length = uint32_t(g_cws[4]) | uint32_t(g_cws[5]) << 8 | uint32_t(g_cws[6]) << 16
                            | uint32_t(g_cws[7]) << 24;
    std::vector<uint8_t> body(length - 8);
    for (auto _ : state) {
        // Reset in each round, because uncompress takes the room available here and overwrites it
        // with the bytes produced.
        uLongf size = uLongf(body.size());
        if (uncompress(body.data(), &size, g_cws.data() + 8, uLong(g_cws.size() - 8)) != Z_OK) {
            state.SkipWithError("zlib did not inflate the movie");
            return;
        }
        benchmark::DoNotOptimize(body.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(g_cws.size()));
    reportPeak(state);
}

} // namespace

int main(int argc, char** argv)
{
    g_png = makeNoisePng();
    g_cws = makeZlibMovie();
    if (g_png.empty() || g_cws.empty()) {
        std::fprintf(stderr, "the files to load could not be made\n");
        return 1;
    }
    std::printf("PNG %zu bytes, CWS %zu bytes\n", g_png.size(), g_cws.size());
    return bench::runInScene(argc, argv, g_scene, "Loader", [] {
        // The names in a pair differ only in "LoadBytes" and "Yardstick", the two words given to
        // runWithRatios below. A load of 60 ms against a yardstick of 40 ms is just at the goal of
        // 1.5.
        bench::registerPair("BM_LoadBytesPng", BM_LoadBytesPng, "BM_YardstickPng", BM_YardstickPng, 0);
        bench::registerPair("BM_LoadBytesCws", BM_LoadBytesCws, "BM_YardstickCws", BM_YardstickCws, 0);
        bench::runWithRatios(
            {"LoadBytes", "Yardstick", "time against the yardstick (goal: <= 1.5)", false, 24, nullptr});
    });
}
