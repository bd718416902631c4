// 1,000 two-triangle draws with identical state through the GL 3D device
// (the calls the Context3D natives make: constants, then drawTriangles)
// against the GL call stream the device sent for one such draw, recorded
// once and replayed directly 1,000 times, on Mesa's OpenGL ES 3 in
// processor time (goal: at most 1.3x). Two cases: no constant changes, and
// 16 vertex constant registers changed before every draw. The sides take
// turns pass by pass, GL's queue drained outside the measured part.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "GlPassTimes.h"
#include "MesaDevice3DBench.h"
#include "host/eagl/EaglContext.h"
#include "player/gpu/device3dgl/Context3DDeviceGL.h"
#include "player/gpu/device3dgl/Context3DIndexBufferGL.h"
#include "player/gpu/device3dgl/Context3DProgramGL.h"
#include "player/gpu/device3dgl/Context3DVertexBufferGL.h"
#include "tools/agal/AgalText.h"

namespace {

using namespace coreplayer;

// Measures what the device layer adds on top of the GL calls it issues. prepareCase brings the
// device to a steady state, swaps in a GL table whose entries are Recorder's functions, and
// captures one draw as a list of closures. BM_Draws then alternates devicePass, which goes through
// the device, with replayPass, which runs the captured list against the normal table. The
// recording depends on static state in Recorder, so only one can be in progress at a time.
constexpr int32_t kDraws = 1000;
constexpr int32_t kConstantRegisters = 16;

// The calls of the wrapped entry points, each a closure over its arguments
// that makes the same call on a table.
using Call = std::function<void(const host::GlApi&)>;

// The GL table holds plain function pointers, which cannot carry a context, so the target list and
// the real table are static. Both must be set before a wrapper is installed. Each wrapper also
// forwards its call, so the device's draw takes its normal effect while it is recorded.
struct Recorder {
    static inline std::vector<Call>* calls = nullptr;
    static inline const host::GlApi* real = nullptr;

    static void drawElements(GLenum mode, GLsizei count, GLenum type, const void* indices)
    {
        // Only the pointer value is captured, not the data behind it, so a replay relies on the
        // same index buffer still being bound.
        calls->push_back([=](const host::GlApi& gl) { gl.glDrawElements(mode, count, type, indices); });
        real->glDrawElements(mode, count, type, indices);
    }
    static void uniform4fv(GLint location, GLsizei count, const GLfloat* values)
    {
        // The caller's array need not outlive the call, so the values are copied: four floats per
        // register, 64 for a count of 16. The closure owns its copy.
        std::vector<GLfloat> copy(values, values + size_t(count) * 4);
        calls->push_back([=](const host::GlApi& gl) { gl.glUniform4fv(location, count, copy.data()); });
        real->glUniform4fv(location, count, values);
    }
    static void uniform1f(GLint location, GLfloat value)
    {
        calls->push_back([=](const host::GlApi& gl) { gl.glUniform1f(location, value); });
        real->glUniform1f(location, value);
    }
    static void bindBuffer(GLenum target, GLuint name)
    {
        calls->push_back([=](const host::GlApi& gl) { gl.glBindBuffer(target, name); });
        real->glBindBuffer(target, name);
    }
    static void useProgram(GLuint name)
    {
        calls->push_back([=](const host::GlApi& gl) { gl.glUseProgram(name); });
        real->glUseProgram(name);
    }
};

// A context of its own and a surface, device, program, buffers over it.
struct Bench : bench::MesaDevice3D {
    Context3DProgramGL* plain = nullptr;
    Context3DProgramGL* transformed = nullptr;
    Context3DVertexBufferGL* vertices = nullptr;
    Context3DIndexBufferGL* indices = nullptr;
};

// The casts to GL types rest on the device being a Context3DDeviceGL. No result is returned for a
// failed link; BM_Draws asks isLinked() on both programs before it draws.
Context3DProgramGL* linkProgram(Context3DDeviceGL& device, const char* vertexText, const char* fragmentText)
{
    auto* program = static_cast<Context3DProgramGL*>(device.createProgram());
    const agaltext::AssemblyResult vertex = agaltext::assemble(vertexText);
    const agaltext::AssemblyResult fragment = agaltext::assemble(fragmentText);
    program->upload(vertex.bytes.data(), vertex.bytes.size(), fragment.bytes.data(), fragment.bytes.size(), nullptr);
    return program;
}

// Built once for both cases; a failed setup yields an empty Bench whose device is null. Inside it,
// bench:: still means the namespace, because lookup before :: ignores functions.
Bench& bench()
{
    static Bench made = [] {
        Bench b;
        if (!bench::makeMesaDevice3D(b))
            return Bench{};
        const char* fragment = "agal 1 fragment\nmov o0, v0\n";
        b.plain = linkProgram(*b.device, "agal 1 vertex\nmov o0, a0\nmov v0, a1\n", fragment);
        // Each m44 reads four registers, so the chain uses c0 to c15, exactly the 16 that
        // changeConstants writes.
        b.transformed = linkProgram(*b.device,
                                    "agal 1 vertex\nm44 t0, a0, c0\nm44 t1, t0, c4\nm44 t2, t1, c8\n"
                                    "m44 o0, t2, c12\nmov v0, a1\n",
                                    fragment);
        // A small quad: the GPU's fill is not what is measured.
        const float quad[] = {-1, -1, 0.5f, 1, 0, 0, 1, -0.75f, -1, 0.5f, 0, 1, 0, 1,
                              -0.75f, -0.75f, 0.5f, 0, 0, 1, 1, -1, -0.75f, 0.5f, 1, 1, 1, 1};
        // Four vertices of seven floats: three for the position at offset 0 and four for the
        // colour at offset 3, the layout the setVertexStream calls in prepareCase describe.
        b.vertices = static_cast<Context3DVertexBufferGL*>(b.device->createVertexBuffer(4, 7, 0, 0));
        b.vertices->upload(quad, 0, 4);
        b.vertices->missingRanges().markUploaded(0, 4);
        // Triangles 0-1-2 and 0-2-3 share the diagonal of the quad.
        const uint16_t two[] = {0, 1, 2, 0, 2, 3};
        b.indices = static_cast<Context3DIndexBufferGL*>(b.device->createIndexBuffer(6, 0));
        b.indices->upload(two, 0, 6);
        b.indices->missingRanges().markUploaded(0, 6);
        return b;
    }();
    return made;
}

// Four matrices, every register of them different from the last draw's.
void changeConstants(Context3DDeviceGL& device, int32_t draw)
{
    float registers[kConstantRegisters * 4] = {};
    // draw % 7 and draw % 5 both change from one draw to the next, so no register repeats its last
    // value. Draw 0 uses scale 1.001 and offset 0, draw 1 uses 1.002 and 0.0001.
    const float scale = 1.0f + float(draw % 7 + 1) * 1e-3f;
    for (int32_t m = 0; m < 4; ++m) {
        for (int32_t r = 0; r < 4; ++r) {
            float* row = registers + (m * 4 + r) * 4;
            row[r] = scale;
            row[3] = float(draw % 5) * 1e-4f;
        }
    }
    device.setProgramConstants(0, 0, registers, kConstantRegisters, nullptr);
}

void devicePass(Bench& b, bool constants)
{
    Context3DDeviceGL& device = *b.device;
    for (int32_t i = 0; i < kDraws; ++i) {
        if (constants)
            changeConstants(device, i);
        device.drawTriangles(b.indices, 2, 0, false, 0, false);
    }
}

// The recorded values are fixed, so the constants of one draw are sent 1,000 times; the calls and
// their sizes match the device's, not the numbers. The cost of calling through std::function
// counts towards the replay.
void replayPass(const host::GlApi& gl, const std::vector<Call>& stream)
{
    for (int32_t i = 0; i < kDraws; ++i) {
        for (const Call& call : stream)
            call(gl);
    }
}

// Sets the state for the case and draws until the device sends its
// steady-state stream, which one more draw records.
std::vector<Call> prepareCase(Bench& b, bool constants)
{
    Context3DDeviceGL& device = *b.device;
    device.clear(0, device3d::kClearAll, false, 0, 0, 0, 1, 1);
    device.setProgram(constants ? b.transformed : b.plain);
    device.setVertexStream(0, b.vertices, 0, device3d::kFloat3, nullptr);
    device.setVertexStream(1, b.vertices, 3, device3d::kFloat4, nullptr);
    // These draws are numbered 0 to 2 and the recorded one is 3, so its constants differ from
    // those just sent and an upload is still needed.
    for (int32_t i = 0; i < 3; ++i) {
        if (constants)
            changeConstants(device, i);
        device.drawTriangles(b.indices, 2, 0, false, 0, false);
    }
    std::vector<Call> stream;
    host::GlApi wrapped = b.eagl->loadedGl();
    Recorder::calls = &stream;
    // Must point at the loaded table and not at the wrapped copy, or each wrapper would call
    // itself without end.
    Recorder::real = &b.eagl->loadedGl();
    // Only the five entries replaced here are recorded; a call through any other entry reaches GL
    // but is absent from the replay. If a steady draw comes to use another entry, it needs a
    // wrapper of its own.
    wrapped.glDrawElements = &Recorder::drawElements;
    wrapped.glUniform4fv = &Recorder::uniform4fv;
    wrapped.glUniform1f = &Recorder::uniform1f;
    wrapped.glBindBuffer = &Recorder::bindBuffer;
    wrapped.glUseProgram = &Recorder::useProgram;
    b.eagl->useGlTable(&wrapped);
    if (constants)
        changeConstants(device, 3);
    device.drawTriangles(b.indices, 2, 0, false, 0, false);
    // Both the wrapped table and the stream that Recorder::calls points to are locals, so
    // recording has to end before the function returns.
    b.eagl->useGlTable(nullptr);
    return stream;
}

void BM_Draws(benchmark::State& state)
{
    Bench& b = bench();
    // The device is tested first because an empty Bench also has null program pointers.
    if (!b.device || !b.plain->isLinked() || !b.transformed->isLinked()) {
        state.SkipWithError("EGL cannot make an OpenGL ES 3 context, or the programs did not link");
        return;
    }
    const bool constants = state.range(0) != 0;
    const host::GlApi& gl = b.eagl->gl();
    const std::vector<Call> stream = prepareCase(b, constants);
    if (stream.empty()) {
        state.SkipWithError("the device's draw sent nothing");
        return;
    }
    const auto device = [&] { devicePass(b, constants); };
    const auto replay = [&] { replayPass(gl, stream); };
    // One pass of each side runs unmeasured, so first-use costs fall outside the totals.
    bench::callerPassSeconds(gl, device);
    bench::callerPassSeconds(gl, replay);
    double deviceSeconds = 0;
    double replaySeconds = 0;
    for (auto _ : state) {
        // Alternating the sides within an iteration spreads a drift in machine speed over both.
        const double seconds = bench::callerPassSeconds(gl, device);
        deviceSeconds += seconds;
        replaySeconds += bench::callerPassSeconds(gl, replay);
        // Only the device pass becomes the benchmark's time; the replay shows up in the counters
        // alone. This needs UseManualTime at registration.
        state.SetIterationTime(seconds);
    }
    state.SetItemsProcessed(state.iterations() * kDraws);
    state.counters["stream_calls"] = double(stream.size());
    state.counters["replay_ms"] = benchmark::Counter(replaySeconds * 1e3, benchmark::Counter::kAvgIterations);
    // Taken from the totals over all iterations: 3.9 s against 3.0 s gives 1.3.
    state.counters["ratio"] = replaySeconds > 0 ? deviceSeconds / replaySeconds : 0;
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("draws/device", &BM_Draws)
        ->Arg(0)
        ->Arg(1)
        ->UseManualTime()
        ->MinTime(1.0)
        ->Repetitions(5)
        ->DisplayAggregatesOnly(true);
    std::printf("1,000 identical two-triangle draws through the GL 3D device (the time; /1: 16 vertex constant "
                "registers changed per draw) over the GL stream it sends replayed directly (replay_ms), in processor "
                "time; ratio: goal at most 1.3\n");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
