// 10,000 small solid rectangles a pass through the renderer's prepareFill
// and drawRect against the same GL calls issued directly (the program made
// current once, the same uniforms per rectangle, glDrawArrays), in
// processor time, on Mesa's OpenGL ES 2 (goal: at most 1.3x). GL's queue
// is drained outside the measured part of each pass. The ratio is of the
// sums of both sides' passes.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "GlPassTimes.h"
#include "host/eagl/EaglContext.h"
#include "player/gpu/glsl/GLSLSourceBuilder.h"
#include "player/gpu/renderer/DrawSubmitter.h"
#include "player/gpu/renderer/FillPreparer.h"
#include "player/gpu/renderer/GpuDrawHost.h"
#include "player/gpu/renderer/GpuSolidFill.h"
#include "player/gpu/renderer/ProgramCache.h"
#include "player/gpu/renderer/RenderLayer.h"

namespace {

using namespace coreplayer;

constexpr int32_t kSize = 256;
constexpr int32_t kRects = 10000;
constexpr float kSide = 4;

// A framebuffer texture as the layer drawn into.
class BenchLayer : public RenderLayer {
public:
    // The framebuffer and the viewport stay set once the constructor is done, and nothing in this
    // benchmark binds others, so the renderer's rectangles and the direct ones land in the same
    // texture.
    explicit BenchLayer(const host::GlApi& gl)
    {
        gl.glGenTextures(1, &m_texture);
        gl.glBindTexture(GL_TEXTURE_2D, m_texture);
        gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kSize, kSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        gl.glGenFramebuffers(1, &m_framebuffer);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
        gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_texture, 0);
        gl.glViewport(0, 0, kSize, kSize);
        resetClips();
    }
    bool attach(int32_t) override { return true; }
    // Nothing to bind, as the constructor's binding still holds.
    bool bind() override { return true; }
    int32_t width() const override { return kSize; }
    int32_t height() const override { return kSize; }

private:
    GLuint m_texture = 0;
    GLuint m_framebuffer = 0;
};

// The renderer's answers for plain drawing in a frame.
class BenchHost : public GpuDrawHost {
public:
    // m_tables comes before m_cache, whose factory hands it to each new source builder. It can
    // take *this this early because it merely stores the reference. The factory captures this, so
    // the host must stay where it was made; Bench holds it by pointer.
    explicit BenchHost(host::EaglContext& context)
        : m_context(context), m_tables(*this), m_layer(context.gl()),
          m_cache(0, ProgramGenerator({}), [this] { return std::make_unique<GLSLSourceBuilder>(m_tables); })
    {
    }
    const host::GlApi& gl() override { return m_context.gl(); }
    RenderLayer* currentLayer() override { return &m_layer; }
    bool flipY() const override { return false; }
    int32_t superSampling() const override { return 1; }
    int32_t superSamplingShift() const override { return 0; }
    bool scissorEmpty() const override { return false; }
    // Gives back whatever setSkipDraw last stored, false at the start.
    bool skipDraw() const override { return m_skip; }
    void setSkipDraw(bool skip) override { m_skip = skip; }
    bool buildingMask() const override { return false; }
    int32_t stencilMode() const override { return 0; }
    bool hasFramebufferFetch() const override { return false; }
    int32_t glyphBlendMode() const override { return 1; }
    GpuSolidFill& scratchSolidFill() override { return m_scratch; }
    void performPendingClears() override {}
    ProgramCache& programCache() override { return m_cache; }
    // Solid fills need no texture, so the texture calls here only answer that there is none.
    GPUTextureSource* gradientTexture(const GpuGradientFill&, const ColorTransform*) override { return nullptr; }
    bool bindTexture(GPUTextureSource&, int32_t, int32_t, int32_t) override { return false; }
    uint32_t textureFlags(const GPUTextureSource&) override { return 0; }

private:
    struct Tables : GlTableSource {
        explicit Tables(BenchHost& owner) : owner(owner) {}
        const host::GlApi& gl() override { return owner.gl(); }
        BenchHost& owner;
    };

    host::EaglContext& m_context;
    Tables m_tables;
    BenchLayer m_layer;
    ProgramCache m_cache;
    GpuSolidFill m_scratch;
    bool m_skip = false;
};

struct Bench {
    // The context is declared first and so destroyed last, after the submitter, the preparer and
    // the host that were built on it.
    std::shared_ptr<host::EaglContext> eagl;
    std::unique_ptr<BenchHost> host;
    std::unique_ptr<FillPreparer> preparer;
    std::unique_ptr<DrawSubmitter> submitter;
};

// Made once and kept for all repetitions; without a context the Bench stays empty, which BM_Rects
// notices by its null host.
Bench& bench()
{
    static Bench made = [] {
        Bench b;
        host::GraphicsError error;
        b.eagl = host::EaglContext::create(host::EaglContext::Api::kGles2, &error);
        if (!b.eagl || !host::EaglContext::setCurrent(b.eagl.get(), &error))
            return Bench{};
        b.host = std::make_unique<BenchHost>(*b.eagl);
        b.preparer = std::make_unique<FillPreparer>(*b.host);
        b.submitter = std::make_unique<DrawSubmitter>(*b.host, *b.preparer);
        return b;
    }();
    return made;
}

// The remainder runs from 0 to 251, so with a side of 4 no rectangle passes x 255 and none is
// clipped by the target. Rectangle 37 starts at 259 % 252 = 7.
float rectX(int32_t i)
{
    return float((i * 7) % (kSize - 4));
}

// The other factor keeps the rectangles from following a diagonal: rectangle 20 has x 140 and y
// 260 % 252 = 8.
float rectY(int32_t i)
{
    return float((i * 13) % (kSize - 4));
}

// The product is unsigned and wraps by rule. The shift binds tighter than the or, so the hash
// fills the lower 24 bits and the alpha stays 255: i = 1 gives 0x9e3779b1, shifted 0x9e3779, and
// so 0xff9e3779.
uint32_t rectColour(int32_t i)
{
    return 0xff000000 | uint32_t(i * 2654435761u) >> 8;
}

// The colour changes with every rectangle, so the fill is prepared again each time; a rectangle
// whose preparation fails is not drawn.
void rendererPass(Bench& b, GpuSolidFill& fill, const GpuDrawState& drawState)
{
    for (int32_t i = 0; i < kRects; ++i) {
        fill.setArgb(rectColour(i));
        if (b.preparer->prepareFill(drawState, nullptr, 0, &fill, nullptr, kBlendNormal, nullptr))
            b.submitter->drawRect(rectX(i), rectY(i), rectX(i) + kSide, rectY(i) + kSide);
    }
}

// The program the renderer links for the same fill, and its uniforms.
struct DirectProgram {
    GLuint program;
    GLint view, model, offset, depth, colour;
};

// Prepares one fill through the renderer, which links the program and makes it current, and then
// asks GL which one that is. Both sides thus run the same shaders, and the comparison is left with
// the cost of the calls around them.
DirectProgram directProgram(Bench& b)
{
    const host::GlApi& gl = b.eagl->gl();
    GpuSolidFill first(0xff000000);
    b.preparer->prepareFill(GpuDrawState{}, nullptr, 0, &first, nullptr, kBlendNormal, nullptr);
    GLint current = 0;
    gl.glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    const GLuint program = GLuint(current);
    return {program,
            gl.glGetUniformLocation(program, "u_viewTransform"),
            gl.glGetUniformLocation(program, "u_modelTransform"),
            gl.glGetUniformLocation(program, "u_modelOffset"),
            gl.glGetUniformLocation(program, "u_screenDepth"),
            gl.glGetUniformLocation(program, "u_solidColor")};
}

void directPass(const host::GlApi& gl, const DirectProgram& p)
{
    // GL keeps the address given to glVertexAttribPointer beyond the end of this function, so the
    // array must outlive it.
    static float vertices[8];
    // A scale of 2/256 and an offset of -1 take pixel 0 to -1 and pixel 256 to 1; the model values
    // below are the identity with no offset.
    const float viewValues[4] = {2.0f / kSize, 2.0f / kSize, -1, -1};
    const float modelValues[4] = {1, 0, 0, 1};
    const float offsetValues[4] = {0, 0, 0, 1};
    gl.glUseProgram(p.program);
    gl.glEnable(GL_BLEND);
    // Source over for premultiplied colours, as an opaque colour trivially is.
    gl.glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // With client memory, GL reads the vertices at each glDrawArrays, so the pointer is set once
    // and only the array's contents change per rectangle. This takes for granted that no buffer is
    // bound to GL_ARRAY_BUFFER.
    gl.glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, vertices);
    gl.glEnableVertexAttribArray(0);
    for (int32_t i = 0; i < kRects; ++i) {
        const float x = rectX(i), y = rectY(i);
        // In strip order: both corners at y, then both at y + 4, which makes two triangles.
        const float corners[8] = {x, y, x + kSide, y, x, y + kSide, x + kSide, y + kSide};
        std::copy_n(corners, 8, vertices);
        const uint32_t argb = rectColour(i);
        // The channels go from bytes to 0..1, so 0x9e = 158 becomes about 0.62. Alpha is the
        // constant 1 because rectColour always sets it to 255.
        const float rgba[4] = {float((argb >> 16) & 0xff) / 255.0f, float((argb >> 8) & 0xff) / 255.0f,
                               float(argb & 0xff) / 255.0f, 1.0f};
        gl.glUniform4fv(p.view, 1, viewValues);
        gl.glUniform4fv(p.model, 1, modelValues);
        gl.glUniform4fv(p.offset, 1, offsetValues);
        gl.glUniform1f(p.depth, 0.999f);
        gl.glUniform4fv(p.colour, 1, rgba);
        gl.glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }
}

// The two sides take turns, pass by pass, so that both meet the same load on
// the machine and the same state of the driver's memory; a side measured
// after the other would find the driver's heap already grown.
void BM_Rects(benchmark::State& state)
{
    Bench& b = bench();
    if (!b.host) {
        state.SkipWithError("EGL cannot make an OpenGL ES 2 context");
        return;
    }
    const host::GlApi& gl = b.eagl->gl();
    // Has to come before any direct pass, which needs the program and its uniform locations.
    const DirectProgram program = directProgram(b);
    GpuSolidFill fill;
    const GpuDrawState drawState;
    const auto renderer = [&] { rendererPass(b, fill, drawState); };
    const auto direct = [&] { directPass(gl, program); };
    // The direct side points GL's position array at its own vertices.
    const auto forgetDirectArrays = [&] { b.submitter->attributes().forget(); };
    // The driver compiles its shader variants on a first draw: whichever side
    // drew first would pay for them inside its clock.
    bench::callerPassSeconds(gl, renderer);
    bench::callerPassSeconds(gl, direct);
    // Has to follow every direct pass before the renderer draws again: otherwise the submitter
    // could take its own array as still set and draw from the direct side's vertices.
    forgetDirectArrays();
    double rendererSeconds = 0;
    double directSeconds = 0;
    for (auto _ : state) {
        const double seconds = bench::callerPassSeconds(gl, renderer);
        rendererSeconds += seconds;
        directSeconds += bench::callerPassSeconds(gl, direct);
        // Runs between the two measured passes, so neither side is charged for it.
        forgetDirectArrays();
        // The reported time is the renderer's alone, as is the item count below; the direct side
        // shows up only in the counters.
        state.SetIterationTime(seconds);
    }
    state.SetItemsProcessed(state.iterations() * kRects);
    state.counters["direct_ms"] = benchmark::Counter(directSeconds * 1e3, benchmark::Counter::kAvgIterations);
    // Renderer over direct, so smaller is better: 13 ms against 10 ms gives 1.3, just at the goal.
    state.counters["ratio"] = directSeconds > 0 ? rendererSeconds / directSeconds : 0;
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Manual time leaves out the direct pass and the draining of GL's queue, both of which happen
    // within each iteration.
    benchmark::RegisterBenchmark("rects/renderer", &BM_Rects)
        ->UseManualTime()
        ->MinTime(2.0)
        ->Repetitions(5)
        ->DisplayAggregatesOnly(true);
    std::printf("10,000 solid rectangles through prepareFill and drawRect (the time) over the same GL calls issued "
                "directly (direct_ms), in processor time; ratio: goal at most 1.3\n");
    benchmark::RunSpecifiedBenchmarks();
    std::fflush(stdout);
    return 0;
}
