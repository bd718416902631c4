// A blur of radius 32 over 512 x 512 pixels through the GPU blur filter's
// downsampled chain (halvings, one short separable pass per axis, the scale
// back up) against a naive separable blur that fetches every one of the 65
// taps of an axis in one program, one pass per axis, on Mesa's OpenGL ES 2,
// in wall time with glFinish inside the measured part (goal: the chain at
// least 2x faster); beside it, how far the chain's result strays from the
// naive one. The naive side reads an input already bordered with
// transparent pixels, a pass the chain pays for and it does not. The ratio
// is of the sums of both sides' passes.

#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "GlPassTimes.h"
#include "host/eagl/EaglContext.h"
#include "host/eagl/GlProgramLink.h"
#include "player/gpu/GLTextureTarget.h"
#include "player/gpu/filters/FilterProgramCache.h"
#include "player/gpu/filters/GpuBlurFilter.h"
#include "player/gpu/filters/GpuFilterHost.h"
#include "player/gpu/glsl/GLSLSourceBuilder.h"
#include "player/gpu/renderer/BlendState.h"
#include "player/gpu/renderer/GLTextureHost.h"
#include "player/gpu/renderer/OffscreenTarget.h"
#include "player/gpu/renderer/TextureFormatTable.h"
#include "player/render/bitmap/GPUTextureSource.h"
#include "player/render/filters/FilterRecord.h"

namespace {

using namespace coreplayer;

constexpr int32_t kSize = 512;
constexpr int32_t kRadius = 32;
// The blur spreads the picture by its radius on every side: 512 + 2 * 32 = 576 pixels.
constexpr int32_t kGrown = kSize + 2 * kRadius;
// The box blur: the radius is half the filter's amount.
constexpr int32_t kBoxQuality = 1;

// Opaque squares of 16 pixels in four colours, as GL stores RGBA.
std::vector<uint8_t> inputPixels()
{
    static constexpr uint8_t kColours[4][4] = {
        {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
    std::vector<uint8_t> bytes;
    bytes.reserve(size_t(kSize) * kSize * 4);
    for (int32_t y = 0; y < kSize; ++y)
        for (int32_t x = 0; x < kSize; ++x) {
            // Each row of squares starts two colours further on than the one above: the square at
            // x 16, y 16 gets (1 + 2) % 4 = 3, white, and the one at x 0, y 16 gets 2, blue.
            const uint8_t* colour = kColours[((x / 16) + 2 * (y / 16)) % 4];
            bytes.insert(bytes.end(), colour, colour + 4);
        }
    return bytes;
}

// The new texture is left bound, and the callers rely on that: their glTexSubImage2D or
// framebuffer setup follows without another bind.
GLuint makeTexture(const host::GlApi& gl, int32_t width, int32_t height)
{
    GLuint name = 0;
    gl.glGenTextures(1, &name);
    gl.glBindTexture(GL_TEXTURE_2D, name);
    // Zeros are transparent black. NaiveBlur uploads its picture into the middle of such a
    // texture, and what it leaves untouched becomes the border.
    const std::vector<uint8_t> zeros(size_t(width) * size_t(height) * 4);
    gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, zeros.data());
    // GL's default minifying filter wants mipmaps; with none uploaded, the texture would count as
    // incomplete and sample as black.
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // OpenGL ES 2 samples a texture whose sides are not powers of two, such as 576, only with
    // clamped edges. Clamping also makes taps beyond the naive input's border read its transparent
    // edge.
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return name;
}

// The renderer's half a texture needs, over the benchmark's context.
class BenchTextureHost : public GLTextureHost {
public:
    explicit BenchTextureHost(host::EaglContext& context) : m_context(context) {}
    const host::GlApi& gl() override { return m_context.gl(); }
    // Nothing to do: bench() makes the one context current before this host exists.
    void makeCurrent() override {}
    const TextureFormatTable& textureFormats() const override { return m_formats; }
    void clampTextureSize(int32_t&, int32_t&) const override {}
    bool hasUnpackRowLength() const override { return true; }
    // Reads until GL has no error flag left, so that an old error is not blamed on a later call;
    // returns the last one read, or 0 when there was none.
    uint32_t checkGLErrors() override
    {
        uint32_t last = 0;
        for (GLenum error = gl().glGetError(); error != GL_NO_ERROR; error = gl().glGetError())
            last = error;
        return last;
    }
    bool fillTexture(GLTexture&, const SRECT&, uint32_t) override { return false; }
    bool copyIntoTexture(GLTexture&, GPUTextureSource&, const SRECT&, const SRECT&, int32_t) override { return false; }

private:
    host::EaglContext& m_context;
    TextureFormatTable m_formats;
};

// A framebuffer ending on the texture the filter target gives it.
class BenchFramebuffer : public GLTextureTarget {
public:
    explicit BenchFramebuffer(const host::GlApi& gl) : m_gl(gl) {}
    // GL ignores the name 0, so a target that was never bound can be destroyed too.
    ~BenchFramebuffer() override { m_gl.glDeleteFramebuffers(1, &m_framebuffer); }

    // Only recorded; the size reaches GL as the viewport at the next bind.
    void setSize(int32_t width, int32_t height) override
    {
        m_width = width;
        m_height = height;
    }
    void setKind(int32_t kind) override { m_kind = kind; }
    void setAntiAliasLevel(int32_t) override {}
    void setDepthAndStencil(bool) override {}
    void setTexture(uint32_t name, int32_t, int32_t, int32_t) override { m_texture = name; }
    // The framebuffer is made on the first bind. Since setTexture merely stores a name, the
    // texture is attached anew each time, so a changed texture takes effect here and not earlier.
    // The rectangle and the flag are ignored: the viewport spans the whole target.
    bool bind(const SRECT*, bool) override
    {
        if (m_framebuffer == 0)
            m_gl.glGenFramebuffers(1, &m_framebuffer);
        m_gl.glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
        m_gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_texture, 0);
        m_gl.glViewport(0, 0, m_width, m_height);
        return true;
    }
    // GL wants an origin and a size, so xmin 10 and xmax 30 give a width of 20. The test stays
    // enabled afterwards, which is why NaiveBlur::run turns it off for itself.
    void setScissor(const SRECT& rect) override
    {
        m_gl.glEnable(GL_SCISSOR_TEST);
        m_gl.glScissor(rect.xmin, rect.ymin, rect.xmax - rect.xmin, rect.ymax - rect.ymin);
    }
    bool resolve(const SRECT*) override { return true; }
    void detachTexture() override { m_texture = 0; }
    int32_t width() const override { return m_width; }
    int32_t height() const override { return m_height; }
    int32_t kind() const override { return m_kind; }

private:
    const host::GlApi& m_gl;
    GLuint m_framebuffer = 0;
    GLuint m_texture = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_kind = -1;
};

// The 512 x 512 input of the chain.
class BenchInput : public GPUTextureSource {
public:
    // m_gl is declared before m_texture and so is set first. The upload below goes to the texture
    // that makeTexture has just left bound.
    explicit BenchInput(const host::GlApi& gl) : m_gl(gl), m_texture(makeTexture(gl, kSize, kSize))
    {
        const std::vector<uint8_t> pixels = inputPixels();
        gl.glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    }
    // In OpenGL ES 2 the filter belongs to the texture, not to the unit, so it is set again on
    // every bind: the same input may be read smoothly by one pass and pixel by pixel by another.
    // The renderer argument is not used, which fits BenchFilterHost handing out a null one.
    bool bindTexture(IGPURenderInterface*, int32_t unit, int32_t, int32_t filterMode) override
    {
        const GLint filter = filterMode != 0 ? GL_LINEAR : GL_NEAREST;
        // The unit has to be selected first, as the bind and both parameters act on the active
        // one.
        m_gl.glActiveTexture(GLenum(GL_TEXTURE0 + unit));
        m_gl.glBindTexture(GL_TEXTURE_2D, m_texture);
        m_gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        m_gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        return true;
    }
    int32_t textureWidth() const override { return kSize; }
    int32_t textureHeight() const override { return kSize; }

private:
    const host::GlApi& m_gl;
    GLuint m_texture;
};

// The renderer's side of the chain: three filter targets, the pass
// programs, blending.
class BenchFilterHost : public GpuFilterHost, public GlTableSource {
public:
    // Each target gets a framebuffer of its own, so going from one to another never disturbs what
    // the others are attached to.
    explicit BenchFilterHost(host::EaglContext& context) : m_context(context), m_textures(context)
    {
        for (auto& target : m_targets)
            target = std::make_unique<OffscreenTarget>(m_textures, std::make_unique<BenchFramebuffer>(gl()),
                                                       GLTextureTarget::kPlainKind);
    }

    const host::GlApi& gl() override { return m_context.gl(); }
    GLTextureHost& textureHost() override { return m_textures; }
    IGPURenderInterface* renderer() override { return nullptr; }
    bool flipY() const override { return false; }
    // The host keeps ownership; the enumerator is the index into the three targets.
    OffscreenTarget* filterTarget(FilterTarget which) override { return m_targets[which].get(); }
    // Swaps the owners, not the pixels: what was written as kNext is read as kCurrent from then
    // on. A pointer fetched before the swap still leads to the same target, now under the other
    // name.
    void swapFilterTargets() override { std::swap(m_targets[kCurrent], m_targets[kNext]); }
    FilterProgramCache& filterPrograms() override { return m_programs; }
    std::unique_ptr<ShaderSourceBase> makeShaderSource() override
    {
        // The builder takes the host in its role as GlTableSource, the reason for the second base
        // class.
        return std::make_unique<GLSLSourceBuilder>(*this);
    }
    bool beginFilterTarget(OffscreenTarget& target) override { return target.bindAsTarget(); }
    void endFilterTarget(OffscreenTarget& target) override { target.finish(); }
    RenderLayer* drawingTarget() override { return nullptr; }
    // There is no outer drawing to go back to: bind sets the framebuffer and viewport for a
    // target, and NaiveBlur::run sets the state it needs.
    void restoreTargetState() override {}
    void setBlendMode(int32_t mode) override { m_blend.apply(gl(), mode, false); }
    void forgetDrawState() override {}
    bool bindGradientRamp(const GradientRampRecord&, int32_t) override { return false; }
    bool bindDisplacementMap(BitmapDataCore&, int32_t) override { return false; }
    bool displacementMapSwapped(const BitmapDataCore&) const override { return false; }
    // Leaves this unit active, so later code cannot assume that unit 0 is selected.
    void unbindTexture(int32_t unit) override
    {
        gl().glActiveTexture(GLenum(GL_TEXTURE0 + unit));
        gl().glBindTexture(GL_TEXTURE_2D, 0);
    }

private:
    host::EaglContext& m_context;
    BenchTextureHost m_textures;
    std::unique_ptr<OffscreenTarget> m_targets[3];
    FilterProgramCache m_programs;
    BlendState m_blend;
};

// The box weights of the radius, the centre first: each tap 1, the
// outermost one half, as the filter weighs them; they sum to twice the
// radius.
std::vector<float> boxWeights()
{
    // One entry for the centre and one for each distance from 1 to 32, used for both directions.
    std::vector<float> weights(kRadius + 1, 1.0f);
    weights[kRadius] = 0.5f;
    // The centre gives 1, the 31 inner pairs 62 and the outermost pair 2 * 0.5 = 1, together 64.
    // So the inner weights become 1/64 = 0.015625 and the outermost 0.0078125, and an area of one
    // colour keeps its brightness.
    const float total = 2.0f * float(kRadius);
    for (float& weight : weights)
        weight /= total;
    return weights;
}

// One axis of the naive blur: all 65 fetches spelled out, one per tap.
std::string naiveFragment()
{
    const std::vector<float> weights = boxWeights();
    std::string source = "precision mediump float;\nvarying vec2 v_texCoord;\nuniform sampler2D u_texture;\n"
                         "uniform vec2 u_step;\nvoid main() {\n  vec4 sum = texture2D(u_texture, v_texCoord) * " +
                         std::to_string(weights[0]) + ";\n";
    // The weights are symmetric, so each turn adds the taps at +i and -i under one factor: 1 + 2 *
    // 32 = 65 fetches.
    for (int32_t i = 1; i <= kRadius; ++i) {
        // Going through float writes "1.000000" and not "1"; GLSL ES 1.00 does not convert an
        // integer to a float by itself, and the product with the vec2 would not compile.
        const std::string offset = std::to_string(float(i)) + " * u_step";
        source += "  sum += (texture2D(u_texture, v_texCoord + " + offset + ") + texture2D(u_texture, v_texCoord - " +
                  offset + ")) * " + std::to_string(weights[size_t(i)]) + ";\n";
    }
    return source + "  gl_FragColor = sum;\n}\n";
}

// One attribute serves as both texture coordinate and position: the corner (1, 0) samples at (1,
// 0) and lands at (1, -1) in clip space.
constexpr const char* kNaiveVertex = "attribute vec2 a_position;\nvarying vec2 v_texCoord;\nvoid main() {\n"
                                     "  v_texCoord = a_position;\n"
                                     "  gl_Position = vec4(a_position * 2.0 - 1.0, 0.0, 1.0);\n}\n";

// The naive blur's program, its bordered input and its two targets.
class NaiveBlur {
public:
    explicit NaiveBlur(const host::GlApi& gl) : m_gl(gl)
    {
        const std::string fragment = naiveFragment();
        // Ties a_position to location 0, the one run() enables and points at its vertices.
        const host::GlAttributeBinding attributes[] = {{0, "a_position"}};
        m_program = host::linkGlProgram(gl, kNaiveVertex, fragment.c_str(), attributes);
        m_step = gl.glGetUniformLocation(m_program, "u_step");
        m_textures[0] = makeTexture(gl, kGrown, kGrown);
        const std::vector<uint8_t> pixels = inputPixels();
        // The picture covers pixels 32 to 543 of 576 on each axis, leaving 32 transparent ones on
        // every side. The chain's result has the same size, so the two can be compared byte by
        // byte.
        gl.glTexSubImage2D(GL_TEXTURE_2D, 0, kRadius, kRadius, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        // Texture 0 is only read and gets no framebuffer, so m_framebuffers[0] stays 0; textures 1
        // and 2 receive the horizontal and the vertical pass.
        for (int32_t i = 1; i < 3; ++i) {
            m_textures[i] = makeTexture(gl, kGrown, kGrown);
            gl.glGenFramebuffers(1, &m_framebuffers[i]);
            gl.glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffers[i]);
            gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_textures[i], 0);
        }
    }
    bool linked() const { return m_program != 0; }
    GLuint result() const { return m_textures[2]; }

    // Sets its state from scratch, because the chain runs in between with its own programs,
    // scissor, blending and bindings.
    void run()
    {
        static constexpr float kUnitSquare[8] = {0, 0, 1, 0, 0, 1, 1, 1};
        const host::GlApi& gl = m_gl;
        gl.glDisable(GL_SCISSOR_TEST);
        // Both passes must replace what the previous run left in the targets; blending would mix
        // the two.
        gl.glDisable(GL_BLEND);
        gl.glUseProgram(m_program);
        // With no buffer bound, the pointer below is taken as an address in client memory;
        // otherwise GL would read it as an offset into the buffer.
        gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
        gl.glEnableVertexAttribArray(0);
        gl.glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, kUnitSquare);
        gl.glViewport(0, 0, kGrown, kGrown);
        gl.glActiveTexture(GL_TEXTURE0);
        // Pass 0 reads texture 0 and writes texture 1, pass 1 reads texture 1 and writes texture
        // 2, so no pass samples the texture it draws into.
        for (int32_t axis = 0; axis < 2; ++axis) {
            gl.glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffers[axis + 1]);
            gl.glBindTexture(GL_TEXTURE_2D, m_textures[axis]);
            // One texel along the pass's axis, 1/576, and nothing along the other.
            gl.glUniform2f(m_step, axis == 0 ? 1.0f / kGrown : 0.0f, axis == 0 ? 0.0f : 1.0f / kGrown);
            gl.glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        }
    }

private:
    const host::GlApi& m_gl;
    GLuint m_program = 0;
    GLint m_step = -1;
    GLuint m_textures[3] = {};
    GLuint m_framebuffers[3] = {};
};

struct Bench {
    // Members are destroyed in reverse order, so the filter goes before its record and its host,
    // and all that hold GL names go before the context.
    std::shared_ptr<host::EaglContext> eagl;
    std::unique_ptr<BenchFilterHost> host;
    std::unique_ptr<BenchInput> input;
    std::unique_ptr<NaiveBlur> naive;
    // The filter keeps the record by reference: both move with the bench.
    std::unique_ptr<FilterRecord> record;
    std::unique_ptr<GpuBlurFilter> filter;
};

// Built on the first call and shared by all repetitions. If EGL fails, the result is an empty
// Bench, and BM_Blur recognises that by the null host.
Bench& bench()
{
    static Bench made = [] {
        Bench b;
        host::GraphicsError error;
        b.eagl = host::EaglContext::create(host::EaglContext::Api::kGles2, &error);
        // The context has to be current before the objects below are made, as their constructors
        // already issue GL calls.
        if (!b.eagl || !host::EaglContext::setCurrent(b.eagl.get(), &error))
            return Bench{};
        b.host = std::make_unique<BenchFilterHost>(*b.eagl);
        b.input = std::make_unique<BenchInput>(b.eagl->gl());
        b.naive = std::make_unique<NaiveBlur>(b.eagl->gl());
        b.record = std::make_unique<FilterRecord>();
        b.record->kind = FilterRecord::kBlur;
        // The amount is twice the radius, 64 on both axes, to match the 32 taps to each side of
        // the naive blur.
        b.record->blurX = b.record->blurY = 2.0 * kRadius;
        b.record->quality = kBoxQuality;
        b.filter = std::make_unique<GpuBlurFilter>(*b.host, *b.record);
        return b;
    }();
    return made;
}

// False when the chain failed.
bool chainPass(Bench& b)
{
    // The four values are xmin, xmax, ymin and ymax. The filter widens this rectangle to what it
    // has drawn, so each pass needs a fresh one, and a result other than 576 x 576 counts as a
    // failure.
    SRECT pixels{0, kSize, 0, kSize};
    FilterRectF output{0, 0, float(kSize), float(kSize)};
    return b.filter->apply(*b.input, false, pixels, output, nullptr, 1.0f, 1.0f) &&
           pixels.xmax - pixels.xmin == kGrown && pixels.ymax - pixels.ymin == kGrown;
}

// A result texture of kGrown x kGrown, as GL stores it.
std::vector<uint8_t> resultBytes(const host::GlApi& gl, GLuint texture)
{
    // OpenGL ES 2 has no call that reads a texture back, so it is attached to a temporary
    // framebuffer and read from there. Rows of four-byte pixels need no padding under GL's default
    // pack alignment of 4, so the vector's size is exact.
    GLuint framebuffer = 0;
    gl.glGenFramebuffers(1, &framebuffer);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    std::vector<uint8_t> bytes(size_t(kGrown) * kGrown * 4);
    gl.glReadPixels(0, 0, kGrown, kGrown, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    // Deleting the bound framebuffer puts the binding back to 0; whoever draws next has to bind a
    // target.
    gl.glDeleteFramebuffers(1, &framebuffer);
    return bytes;
}

// How far the chain's approximation strays from every tap summed: the
// largest difference of a channel, in levels of 255.
int32_t largestDifference(Bench& b)
{
    const host::GlApi& gl = b.eagl->gl();
    // Needs a finished pass of each side. The chain's result is in whichever target is kCurrent
    // after its last swap.
    const std::vector<uint8_t> chained = resultBytes(gl, b.host->filterTarget(GpuFilterHost::kCurrent)->texture().name());
    const std::vector<uint8_t> naive = resultBytes(gl, b.naive->result());
    int32_t largest = 0;
    for (size_t i = 0; i < chained.size(); ++i)
        largest = std::max(largest, std::abs(int32_t(chained[i]) - int32_t(naive[i])));
    return largest;
}

// The two sides take turns, pass by pass, so that both meet the same load on
// the machine.
void BM_Blur(benchmark::State& state)
{
    Bench& b = bench();
    if (!b.host) {
        state.SkipWithError("EGL cannot make an OpenGL ES 2 context");
        return;
    }
    // This trial pass also shows that the chain works at all before anything is timed.
    if (!b.naive->linked() || !chainPass(b)) {
        state.SkipWithError("a blur program did not link or the chain failed");
        return;
    }
    const host::GlApi& gl = b.eagl->gl();
    bool chained = true;
    // chainPass stands on the left of && so that it still runs after an earlier failure; the other
    // way round, later passes would be skipped and timed as almost nothing.
    const auto chain = [&] { chained = chainPass(b) && chained; };
    const auto naive = [&] { b.naive->run(); };
    // The driver compiles its shader variants on a first draw.
    bench::drainedPassSeconds(gl, chain);
    bench::drainedPassSeconds(gl, naive);
    double chainSeconds = 0;
    double naiveSeconds = 0;
    for (auto _ : state) {
        const double seconds = bench::drainedPassSeconds(gl, chain);
        chainSeconds += seconds;
        naiveSeconds += bench::drainedPassSeconds(gl, naive);
        // Only the chain's time is reported as the iteration's; the naive side's goes into the
        // sums for the counters.
        state.SetIterationTime(seconds);
    }
    if (!chained)
        state.SkipWithError("the chain failed");
    state.counters["largest_difference"] = largestDifference(b);
    state.counters["naive_ms"] = benchmark::Counter(naiveSeconds * 1e3, benchmark::Counter::kAvgIterations);
    // Naive over chain, so larger is better: 30 ms against 10 ms gives 3. The check avoids
    // dividing by zero.
    state.counters["ratio"] = chainSeconds > 0 ? naiveSeconds / chainSeconds : 0;
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // With manual time the library takes what SetIterationTime reports; its own clock would
    // include the naive pass of every iteration. The minimum of 2 seconds therefore counts chain
    // time alone.
    benchmark::RegisterBenchmark("blur/radius32_512x512/chain", &BM_Blur)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->MinTime(2.0)
        ->Repetitions(5)
        ->DisplayAggregatesOnly(true);
    std::printf("A radius-32 blur of 512 x 512 pixels through the downsampled chain (the time) against every tap in "
                "one pass per axis (naive_ms), wall time with glFinish; ratio naive over chain: goal at least 2\n");
    benchmark::RunSpecifiedBenchmarks();
    std::fflush(stdout);
    return 0;
}
