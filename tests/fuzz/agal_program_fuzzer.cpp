// A vertex and fragment shader program pair through validation, the usage
// summaries, the linkage check, the rewrite passes and the native limit
// check, with no GL. Byte 0 gives the vertex program's length in units of 8
// bytes (the fragment program takes the rest after byte 1); byte 1 picks
// the profile level (its value mod 6). The GLSL text of both dialects is
// written too, without GL. The text form of each program must assemble back
// to its bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "player/gpu/agal/AgalRewrite.h"
#include "player/gpu/agal/AgalUsage.h"
#include "player/gpu/agal/AgalValidator.h"
#include "player/gpu/agal/NativeShaderTranslator.h"
#include "player/gpu/glsl/GlslProgramBuilder.h"
#include "tools/agal/AgalText.h"

namespace {

using namespace coreplayer;
using namespace coreplayer::agal;

void expectTextRoundTrip(const uint8_t* program, size_t length)
{
    const agaltext::AssemblyResult back = agaltext::assemble(agaltext::disassemble(program, length));
    if (!back.ok() || back.bytes != std::vector<uint8_t>(program, program + length))
        std::abort();
}

void rewriteBoth(const uint8_t* program, size_t length, AgalUsageSummary summary, bool vertex)
{
    uint64_t flags = rewriteFlag(kExpandMatrices) | uint64_t(1) << 3;
    if (vertex)
        flags |= rewriteFlag(kNarrowNormalizeThroughScratch);
    for (uint64_t twoPlane : {uint64_t(0), rewriteFlag(kTwoPlaneSampling)}) {
        AgalUsageSummary copy = summary;
        std::vector<uint8_t> out;
        if (rewriteAgalProgram(program, length, flags | twoPlane, out, copy) && !out.empty() &&
            !validateAgalProgram(out.data(), out.size(), true, 5, nullptr, nullptr))
            std::abort();
    }
}

// Writing GLSL text makes no GL call.
class NoGl final : public GlTableSource {
public:
    const host::GlApi& gl() override { std::abort(); }
};

void writeGlsl(const uint8_t* vertex, size_t vertexLength, AgalUsageSummary vertexSummary, const uint8_t* fragment,
               size_t fragmentLength, AgalUsageSummary fragmentSummary)
{
    NoGl noGl;
    for (int32_t dialect : {2, 3}) {
        GlslProgramBuilder builder(noGl);
        AgalUsageSummary v = vertexSummary;
        AgalUsageSummary f = fragmentSummary;
        builder.translateAgalForDevice(ShaderSourceBase::kVertex, vertex, vertexLength, v, nullptr, nullptr, dialect == 3,
                                       dialect);
        builder.translateAgalForDevice(ShaderSourceBase::kFragment, fragment, fragmentLength, f, "NVIDIA Corporation",
                                       dialect == 3 ? "NVIDIA Tegra" : "Adreno (TM) 330", dialect == 3, dialect);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const size_t vertexLength = std::min(size_t(data[0]) * 8, size - 2);
    const int32_t level = data[1] % 6;
    const uint8_t* vertex = data + 2;
    const uint8_t* fragment = vertex + vertexLength;
    const size_t fragmentLength = size - 2 - vertexLength;

    expectTextRoundTrip(vertex, vertexLength);
    expectTextRoundTrip(fragment, fragmentLength);
    AgalUsageSummary vertexSummary;
    AgalUsageSummary fragmentSummary;
    // The summary is only ever taken of valid programs, but must stay in
    // its record on any bytes.
    summarizeAgalProgram(vertex, vertexLength, vertexSummary);
    validateAgalProgram(vertex, vertexLength, true, level, nullptr, nullptr);

    if (!validateAgalProgram(fragment, fragmentLength, false, level, nullptr, nullptr) ||
        !validateAgalProgram(vertex, vertexLength, false, level, nullptr, nullptr))
        return 0;
    summarizeAgalProgram(vertex, vertexLength, vertexSummary);
    summarizeAgalProgram(fragment, fragmentLength, fragmentSummary);
    checkAgalLinkage(fragmentSummary, vertexSummary, nullptr);
    rewriteBoth(vertex, vertexLength, vertexSummary, true);
    rewriteBoth(fragment, fragmentLength, fragmentSummary, false);
    writeGlsl(vertex, vertexLength, vertexSummary, fragment, fragmentLength, fragmentSummary);
    for (bool shaderModel2 : {true, false}) {
        AgalUsageSummary v = vertexSummary;
        AgalUsageSummary f = fragmentSummary;
        checkNativeProgramLimits(shaderModel2, vertex, vertexLength, v, fragment, fragmentLength, f, nullptr);
    }
    return 0;
}
