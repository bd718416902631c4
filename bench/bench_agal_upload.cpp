// The upload of a 200-token shader program pair, stage by stage (validate,
// summarise, the rewrite passes with their validation, the native slot
// count, the GLSL text), against Mesa's compile and link of the GLSL the
// pair becomes, in the same program. Goal: the whole translation at most a
// tenth of the compile and link (a ratio of 10 or more below).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "host/eagl/EaglContext.h"
#include "player/gpu/agal/AgalRewrite.h"
#include "player/gpu/agal/AgalUsage.h"
#include "player/gpu/agal/AgalValidator.h"
#include "player/gpu/agal/NativeShaderTranslator.h"
#include "player/gpu/glsl/GlslProgramBuilder.h"
#include "tools/agal/AgalText.h"

namespace {

using namespace coreplayer;

// 100 tokens each: a transform and lighting-like vertex program, a
// sampling and blending fragment program.
std::string vertexText()
{
    // Four setup instructions, 90 from the loop and six closing ones make 100. The loop emits 30
    // rounds of dp3, mul, add, and each round reads the t1 that the round before wrote, so the
    // instructions form one dependent chain.
    std::string text = "agal 1 vertex\nm44 o0, a0, c0\nm44 t0, a1, c4\nnrm t1.xyz, t0.xyz\nmov t1.w, a1.w\n";
    for (int32_t i = 0; i < 90; ++i)
        text += i % 3 == 0 ? "dp3 t2.x, t1, c8\n" : i % 3 == 1 ? "mul t2, t2.xxxx, c9\n" : "add t1, t1, t2\n";
    text += "mov v0, t1\nmov v1, a2\nmov v2, t2\nmov v3, a3\nmax t3, t1, c10\nmov v4, t3\n";
    return text;
}

std::string fragmentText()
{
    // The program reads v0 to v3, and the vertex program writes all four; keep the two texts in
    // step when changing either, since the pair is also checked for linkage and linked by Mesa.
    std::string text = "agal 1 fragment\ntex t0, v1, s0<2d,linear,miplinear,repeat>\n"
                       "tex t1, v3, s1<2d,linear,mipnone,clamp>\n";
    for (int32_t i = 0; i < 96; ++i)
        text += i % 4 == 0 ? "mul t2, t0, v0\n" : i % 4 == 1 ? "add t2, t2, v2\n" : i % 4 == 2 ? "sat t0, t2\n"
                                                                                        : "mul t0, t0, t1\n";
    text += "mov o0, t0\n";
    return text;
}

// The initialisers assemble both texts, and only the bytecode is kept.
struct Pair {
    std::vector<uint8_t> vertex = agaltext::assemble(vertexText()).bytes;
    std::vector<uint8_t> fragment = agaltext::assemble(fragmentText()).bytes;
};

// Assembled on the first call and shared from then on, so each benchmark works on the same bytes.
const Pair& pair()
{
    static const Pair p;
    return p;
}

// Stands in where only text is produced: a stage that asked for a GL function would end the
// program at once instead of quietly adding driver work to the translation's time.
class NoGl final : public GlTableSource {
public:
    const host::GlApi& gl() override { std::abort(); }
};

// Makes its context current on construction. When creation fails m_context stays null and gl()
// would dereference it, so ask ok() first.
class CurrentContext final : public GlTableSource {
public:
    CurrentContext()
    {
        host::GraphicsError error;
        m_context = host::EaglContext::create(host::EaglContext::Api::kGles2, &error);
        if (m_context)
            host::EaglContext::setCurrent(m_context.get(), &error);
    }
    bool ok() const { return m_context != nullptr; }
    const host::GlApi& gl() override { return m_context->gl(); }

private:
    std::shared_ptr<host::EaglContext> m_context;
};

// Built on first use, which is in BM_Upload_mesa, so a run limited to the other benchmarks never
// creates a context.
CurrentContext& context()
{
    static CurrentContext c;
    return c;
}

// Both summaries must be filled here before the linkage check, the rewrite, the native count or
// the GLSL writer can use them.
void summarize(AgalUsageSummary& vertex, AgalUsageSummary& fragment)
{
    agal::summarizeAgalProgram(pair().vertex.data(), pair().vertex.size(), vertex);
    agal::summarizeAgalProgram(pair().fragment.data(), pair().fragment.size(), fragment);
}

void BM_Validate(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(agal::validateAgalProgram(pair().fragment.data(), pair().fragment.size(), false, 1,
                                                           nullptr, "fragment"));
        benchmark::DoNotOptimize(
            agal::validateAgalProgram(pair().vertex.data(), pair().vertex.size(), false, 1, nullptr, "vertex"));
    }
}

void BM_Summarise(benchmark::State& state)
{
    AgalUsageSummary vertex;
    AgalUsageSummary fragment;
    for (auto _ : state) {
        summarize(vertex, fragment);
        benchmark::DoNotOptimize(agal::checkAgalLinkage(fragment, vertex, nullptr));
    }
}

void BM_Rewrite(benchmark::State& state)
{
    AgalUsageSummary vertex;
    AgalUsageSummary fragment;
    summarize(vertex, fragment);
    // Two rewrites are requested together, each contributing its own flag to one mask.
    const uint64_t flags = agal::rewriteFlag(agal::kExpandMatrices) | agal::rewriteFlag(agal::kNarrowNormalizeThroughScratch);
    std::vector<uint8_t> out;
    for (auto _ : state) {
        // Each rewrite gets a fresh copy, so whatever it does to its summary cannot reach the next
        // iteration. The copying is part of the measured time.
        AgalUsageSummary copy = vertex;
        benchmark::DoNotOptimize(
            agal::rewriteAgalProgram(pair().vertex.data(), pair().vertex.size(), flags, out, copy));
        copy = fragment;
        benchmark::DoNotOptimize(
            agal::rewriteAgalProgram(pair().fragment.data(), pair().fragment.size(), flags, out, copy));
    }
}

void BM_NativeCount(benchmark::State& state)
{
    AgalUsageSummary vertex;
    AgalUsageSummary fragment;
    summarize(vertex, fragment);
    for (auto _ : state) {
        // Copied for the same reason as in BM_Rewrite: every iteration starts from the summaries
        // as summarize left them.
        AgalUsageSummary v = vertex;
        AgalUsageSummary f = fragment;
        benchmark::DoNotOptimize(agal::checkNativeProgramLimits(true, pair().vertex.data(), pair().vertex.size(), v,
                                                                pair().fragment.data(), pair().fragment.size(), f,
                                                                nullptr));
    }
}

// The summaries are taken by value, so a caller can pass the same ones again in its next
// iteration.
void writeGlsl(GlslProgramBuilder& builder, AgalUsageSummary vertex, AgalUsageSummary fragment)
{
    builder.translateAgal(ShaderSourceBase::kVertex, pair().vertex.data(), pair().vertex.size(), vertex);
    builder.translateAgal(ShaderSourceBase::kFragment, pair().fragment.data(), pair().fragment.size(), fragment);
}

void BM_GlslText(benchmark::State& state)
{
    AgalUsageSummary vertex;
    AgalUsageSummary fragment;
    summarize(vertex, fragment);
    // The summaries are made before the loop, so this times only the builder's construction, the
    // two translations and its destruction.
    NoGl noGl;
    for (auto _ : state) {
        GlslProgramBuilder builder(noGl);
        writeGlsl(builder, vertex, fragment);
        benchmark::DoNotOptimize(builder.source(ShaderSourceBase::kFragment).size());
    }
}

// Every stage of the translation, as an upload runs them.
void BM_Upload_translate(benchmark::State& state)
{
    NoGl noGl;
    for (auto _ : state) {
        agal::validateAgalProgram(pair().fragment.data(), pair().fragment.size(), false, 1, nullptr, "fragment");
        agal::validateAgalProgram(pair().vertex.data(), pair().vertex.size(), false, 1, nullptr, "vertex");
        // Declared inside the loop, unlike in the single-stage benchmarks, because building and
        // filling the summaries is part of an upload's cost.
        AgalUsageSummary vertex;
        AgalUsageSummary fragment;
        summarize(vertex, fragment);
        agal::checkAgalLinkage(fragment, vertex, nullptr);
        // The limit check works on copies, which leaves the originals unchanged for writeGlsl
        // below.
        AgalUsageSummary v = vertex;
        AgalUsageSummary f = fragment;
        agal::checkNativeProgramLimits(false, pair().vertex.data(), pair().vertex.size(), v, pair().fragment.data(),
                                       pair().fragment.size(), f, nullptr);
        GlslProgramBuilder builder(noGl);
        writeGlsl(builder, vertex, fragment);
        benchmark::DoNotOptimize(builder.source(ShaderSourceBase::kVertex).size());
    }
}

// Mesa's compile and link of the same GLSL.
void BM_Upload_mesa(benchmark::State& state)
{
    // This has to come before the loop, where the builder is given the context as its source of GL
    // functions.
    if (!context().ok()) {
        state.SkipWithError("no OpenGL ES 2 context");
        return;
    }
    AgalUsageSummary vertex;
    AgalUsageSummary fragment;
    summarize(vertex, fragment);
    for (auto _ : state) {
        // Writing the GLSL is the other side's work, so it stays off the clock. Timing resumes
        // just before the link, and the release of the program and then of the builder at the end
        // of the iteration is timed too.
        state.PauseTiming();
        GlslProgramBuilder builder(context());
        writeGlsl(builder, vertex, fragment);
        state.ResumeTiming();
        // A null program means the build failed; the builder then supplies the message, and the
        // benchmark ends instead of reporting a time for a failed link.
        std::unique_ptr<GLSLProgram> program = builder.sourceBuilder().linkProgram();
        if (!program) {
            state.SkipWithError(builder.errorText().c_str());
            return;
        }
    }
}

} // namespace

// These five time stages on their own and register themselves before main runs; the compared pair
// is registered in main.
BENCHMARK(BM_Validate);
BENCHMARK(BM_Summarise);
BENCHMARK(BM_Rewrite);
BENCHMARK(BM_NativeCount);
BENCHMARK(BM_GlslText);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // The names end in the suffixes passed to runWithRatios below, so rename them together. The
    // ratio is Mesa's time over the translation's: 2 ms against 0.1 ms would be 20, which meets
    // the goal.
    bench::registerPair("BM_Upload_translate", BM_Upload_translate, "BM_Upload_mesa", BM_Upload_mesa, 0);
    bench::runWithRatios({"_translate", "_mesa", "Mesa compile and link over the translation (goal 10 or more)",
                          true, 24, nullptr});
    return 0;
}
