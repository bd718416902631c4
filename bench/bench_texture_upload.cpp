// Texture uploads on Mesa's OpenGL ES 3, the sides taking turns pass by pass
// in wall time with GL's queue drained inside the measured part (the upload
// is not done until GL has the texels):
// - a 1024 x 1024 bgra level through the GL device's texture (the red and
//   blue swap and the row copy included, as uploadFromByteArray hands it
//   over) against one plain glTexImage2D of bytes swapped beforehand
//   (goal: at least 0.8x its throughput);
// - each pixel conversion of 1024 x 1024 bgra pixels (565, 4444, the float
//   and half formats, the two block targets) against a memcpy of the same
//   source bytes;
// - the asynchronous upload's latency from script: uploadFromByteArrayAsync
//   of a 1024 x 1024 bgra level until its "textureReady" arrives, the
//   worker uploading on a context of the player's share group and the tick
//   coming as soon as the worker is done, against the synchronous
//   uploadFromByteArray of the same bytes.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "ApiSceneBenchSupport.h"
#include "GlPassTimes.h"
#include "MesaDevice3DBench.h"
#include "api/ApiIndices.h"
#include "api/display3D/Context3DObject.h"
#include "api/display3D/Texture3DObject.h"
#include "api/library/ApiScriptSupport.h"
#include "tests/api/ScriptProbeFixture.h"
#include "tests/api/display3D/SharedContextPlayer.h"
#include "vm/builtins/bytes/ByteArrayObject.h"
#include "host/eagl/EaglContext.h"
#include "player/gpu/device3d/DeviceTextureFormats.h"
#include "player/gpu/device3d/DeviceTexturePixels.h"
#include "player/gpu/device3dgl/Context3DDeviceGL.h"
#include "player/gpu/device3dgl/Context3DTexture2DGL.h"

namespace {

using namespace coreplayer;

constexpr int32_t kSide = 1024;
constexpr size_t kBgraBytes = size_t(kSide) * kSide * 4;

std::vector<uint8_t> bgraPixels()
{
    std::vector<uint8_t> pixels(kBgraBytes);
    uint32_t seed = 0x9e3779b9u;
    for (uint8_t& byte : pixels) {
        seed = seed * 1664525u + 1013904223u;
        byte = uint8_t(seed >> 24);
    }
    return pixels;
}

// A context of its own and a surface, a device and a bgra texture over it;
// the plain side's texture is made with the same GL calls.
struct Bench : bench::MesaDevice3D {
    Context3DTexture2DGL* texture = nullptr;
    GLuint plainName = 0;
};

Bench& bench()
{
    static Bench made = [] {
        Bench b;
        if (!bench::makeMesaDevice3D(b))
            return Bench{};
        b.texture =
            static_cast<Context3DTexture2DGL*>(b.device->createTexture(kSide, kSide, device3d::kBgra, false, 0));
        const host::GlApi& gl = b.eagl->gl();
        gl.glGenTextures(1, &b.plainName);
        return b;
    }();
    return made;
}

// What uploadFromByteArray does with the bytes once checked: the device's
// pending work on the texture finished, then the level from bgra bytes.
bool deviceUpload(Bench& b, const std::vector<uint8_t>& bgra)
{
    b.device->finishPendingWorkOn(b.texture);
    b.texture->restamp();
    b.texture->setCurrentLevel(0);
    TextureUploadSource source;
    source.pixels = bgra.data();
    source.rowBytes = kSide * 4;
    source.sourceFormat = device3d::kBgra;
    source.width = kSide;
    source.height = kSide;
    return b.texture->uploadFrom(source, 0, 0);
}

void plainUpload(const host::GlApi& gl, GLuint name, const std::vector<uint8_t>& rgba)
{
    gl.glActiveTexture(GL_TEXTURE0);
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gl.glBindTexture(GL_TEXTURE_2D, name);
    gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kSide, kSide, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    gl.glBindTexture(GL_TEXTURE_2D, 0);
}

void BM_Upload(benchmark::State& state)
{
    Bench& b = bench();
    if (!b.device || !b.texture) {
        state.SkipWithError("EGL cannot make an OpenGL ES 3 context, or the device made no texture");
        return;
    }
    const host::GlApi& gl = b.eagl->gl();
    const std::vector<uint8_t> bgra = bgraPixels();
    std::vector<uint8_t> rgba = bgra;
    for (size_t i = 0; i < rgba.size(); i += 4)
        std::swap(rgba[i], rgba[i + 2]);
    bool uploaded = true;
    const auto device = [&] { uploaded = deviceUpload(b, bgra) && uploaded; };
    const auto plain = [&] { plainUpload(gl, b.plainName, rgba); };
    bench::drainedPassSeconds(gl, device);
    bench::drainedPassSeconds(gl, plain);
    if (!uploaded) {
        state.SkipWithError("the device refused the upload");
        return;
    }
    double deviceSeconds = 0;
    double plainSeconds = 0;
    for (auto _ : state) {
        const double seconds = bench::drainedPassSeconds(gl, device);
        deviceSeconds += seconds;
        plainSeconds += bench::drainedPassSeconds(gl, plain);
        state.SetIterationTime(seconds);
    }
    if (!uploaded)
        state.SkipWithError("the device refused the upload");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBgraBytes));
    state.counters["plain_ms"] = benchmark::Counter(plainSeconds * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = deviceSeconds > 0 ? plainSeconds / deviceSeconds : 0;
}

// The conversion of the pixels into the texture's format against a memcpy
// of the source bytes; range(0) is the target format id.
void BM_Convert(benchmark::State& state)
{
    const int32_t target = int32_t(state.range(0));
    Bench& b = bench();
    if (!b.device) {
        state.SkipWithError("EGL cannot make an OpenGL ES 3 context");
        return;
    }
    // The block targets take the encoder's kind the texture was given.
    std::unique_ptr<DeviceTexture> texture(b.device->createTexture(kSide, kSide, target, false, 0));
    if (target == device3d::kCompressed)
        texture->setCompressionKind(1);
    else if (target == device3d::kCompressedAlpha)
        texture->setCompressionKind(16);
    const std::vector<uint8_t> bgra = bgraPixels();
    std::vector<uint8_t> copy(bgra.size());
    uint32_t rowBytes = 0;
    if (device3d::convertPixels(*texture, bgra.data(), device3d::kSourceBgra, kSide * 4, kSide, kSide, target,
                                rowBytes, nullptr)
            .empty()) {
        state.SkipWithError("the device does not convert bgra into this format");
        return;
    }
    double convertSeconds = 0;
    double copySeconds = 0;
    for (auto _ : state) {
        double start = bench::wallSeconds();
        std::vector<uint8_t> converted = device3d::convertPixels(*texture, bgra.data(), device3d::kSourceBgra,
                                                                 kSide * 4, kSide, kSide, target, rowBytes, nullptr);
        benchmark::DoNotOptimize(converted.data());
        const double seconds = bench::wallSeconds() - start;
        convertSeconds += seconds;
        start = bench::wallSeconds();
        std::memcpy(copy.data(), bgra.data(), bgra.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
        copySeconds += bench::wallSeconds() - start;
        state.SetIterationTime(seconds);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBgraBytes));
    state.counters["memcpy_ms"] = benchmark::Counter(copySeconds * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = copySeconds > 0 ? convertSeconds / copySeconds : 0;
}

// The script's side of the asynchronous upload: the tests' movie set-up on
// the application's heap, a Context3D over a GL device of its own on Mesa,
// a 1024 x 1024 bgra texture with a "textureReady" listener and the bytes.
class AsyncUploadScene final : public bench::ApplicationHeapScene<api::ScriptProbeFixture> {
public:
    bool start()
    {
        if (!bench::makeMesaDevice3D(mesa))
            return false;
        movieVersion = 30;
        SetUp();
        if (::testing::Test::HasFatalFailure())
            return false;
        razuvez::VmObject* contextClass = toplevel->apiClass(api::classes::zephyl_display3D_Context3D);
        razuvez::Atom argv[1] = {contextClass->toAtom()};
        asMovie([&] { return context = contextClass->construct(0, argv); });
        hold(razuvez::atomObject(context));
        static_cast<api::Context3DObject*>(razuvez::atomObject(context))
            ->bindDevice(nullptr, std::move(mesa.device), ~uint64_t(0));
        const std::string made = asMovie([&] {
            return texture = call(context, "createTexture",
                                  {razuvez::intAtom(kSide), razuvez::intAtom(kSide), str("bgra"), razuvez::falseAtom});
        });
        if (!razuvez::isObjectAtom(texture))
            return false;
        hold(razuvez::atomObject(texture));
        add(texture, "textureReady", listener("ready"));
        pixels = api::newByteArray(toplevel);
        hold(pixels);
        const std::vector<uint8_t> bgra = bgraPixels();
        pixels->byteArray().setLength(uint32_t(bgra.size()));
        std::memcpy(pixels->byteArray().dataPointer(), bgra.data(), bgra.size());
        return true;
    }

    void stop()
    {
        static_cast<api::Context3DObject*>(razuvez::atomObject(context))->dispose(false, nullptr);
        TearDown();
        mesa = {};
    }

    // One upload to its "textureReady": false when the upload failed or no
    // event came.
    bool uploadUntilReady()
    {
        journal.clear();
        const razuvez::Atom level = razuvez::intAtom(0);
        if (asMovie([&] { return call(texture, "uploadFromByteArrayAsync", {pixels->toAtom(), level, level}); })
            != "undefined")
            return false;
        const api::AsyncTextureWork& work = static_cast<api::Texture3DObject*>(razuvez::atomObject(texture))->async;
        while (work.state() == 0)
            std::this_thread::yield();
        static_cast<api::Context3DObject*>(razuvez::atomObject(context))->completeAsyncUploads();
        return journal.size() == 1 && journal[0].rfind("ready", 0) == 0;
    }

    bool uploadNow()
    {
        const razuvez::Atom level = razuvez::intAtom(0);
        return asMovie([&] { return call(texture, "uploadFromByteArray", {pixels->toAtom(), level, level}); })
               == "undefined";
    }

    // The main context, current on this thread, for draining GL's queue.
    const host::GlApi& gl() const { return eagl->gl(); }

protected:
    CorePlayer* makePlayer() override { return new api::SharedContextPlayer(globals.get(), gc, eagl); }

private:
    bench::MesaDevice3D mesa;
    const std::shared_ptr<host::EaglContext>& eagl = mesa.eagl;
    razuvez::Atom context = razuvez::undefinedAtom;
    razuvez::Atom texture = razuvez::undefinedAtom;
    razuvez::ByteArrayObject* pixels = nullptr;
};

void BM_AsyncReady(benchmark::State& state)
{
    AsyncUploadScene scene;
    if (!scene.start()) {
        state.SkipWithError("EGL cannot make an OpenGL ES 3 context, or the script made no texture");
        return;
    }
    bool ready = scene.uploadUntilReady();
    bool uploaded = scene.uploadNow();
    double syncSeconds = 0;
    for (auto _ : state) {
        double start = bench::wallSeconds();
        ready = scene.uploadUntilReady() && ready;
        state.SetIterationTime(bench::wallSeconds() - start);
        syncSeconds += bench::drainedPassSeconds(scene.gl(), [&] { uploaded = scene.uploadNow() && uploaded; });
        scene.collectIfLarge();
    }
    scene.stop();
    if (!ready || !uploaded)
        state.SkipWithError("an upload failed or no textureReady came");
    state.counters["sync_ms"] = benchmark::Counter(syncSeconds * 1e3, benchmark::Counter::kAvgIterations);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("upload/bgra1024", &BM_Upload)
        ->UseManualTime()
        ->MinTime(1.0)
        ->Repetitions(5)
        ->DisplayAggregatesOnly(true);
    auto* convert = benchmark::RegisterBenchmark("convert/bgra1024", &BM_Convert);
    for (int32_t format : {device3d::kBgrPacked565, device3d::kBgraPacked4444, device3d::kRgbaFloat,
                           device3d::kRgFloat, device3d::kRFloat, device3d::kRgbaHalfFloat, device3d::kRgHalfFloat,
                           device3d::kCompressed, device3d::kCompressedAlpha})
        convert->Arg(format);
    convert->UseManualTime()->MinTime(0.5)->Repetitions(3)->DisplayAggregatesOnly(true);
    benchmark::RegisterBenchmark("async_ready/bgra1024", &BM_AsyncReady)
        ->UseManualTime()
        ->MinTime(1.0)
        ->Repetitions(3)
        ->DisplayAggregatesOnly(true);
    std::printf("A 1024 x 1024 bgra level uploaded through the GL device's texture, swap and row copy included (the "
                "time), over one glTexImage2D of bytes swapped beforehand (plain_ms), in wall time with glFinish; "
                "ratio is the plain side's time over the device's: goal at least 0.8\n");
    std::printf("Each conversion of 1024 x 1024 bgra pixels into the format of the argument (9 565, 10 4444, 4 rgba "
                "float, 3 rg float, 5 r float, 2 rgba half, 7 rg half, 6 DXT1 blocks, 8 DXT5 blocks) over a memcpy "
                "of the 4 MB source (memcpy_ms); ratio is the conversion's time over the memcpy's\n");
    std::printf("From script, uploadFromByteArrayAsync of a 1024 x 1024 bgra level until its textureReady (the "
                "time: the worker's upload on a context of the player's share group, finished, and the tick as soon "
                "as the worker is done), beside uploadFromByteArray of the same bytes with glFinish (sync_ms)\n");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
