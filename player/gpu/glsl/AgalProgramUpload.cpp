/*
 * Takes a fragment and a vertex program as bytes and answers a linked GL program, or null at the
 * first stage that fails. The stages run in a fixed order: both programs are validated before they
 * are summarised, and the summaries then go to the linkage check, the baseline limits and the
 * translation. The builder lives only inside the link helper, so a failed build leaves its log in
 * a per-thread string, which the caller reads once the builder is gone.
 */
#include "player/gpu/glsl/AgalProgramUpload.h"

#include <string>

#include "player/gpu/agal/AgalUsage.h"
#include "player/gpu/agal/AgalValidator.h"
#include "player/gpu/agal/NativeShaderTranslator.h"
#include "player/gpu/device3d/DeviceProgram.h"
#include "player/gpu/device3d/DeviceRenderState.h"
#include "player/gpu/glsl/GlslProgramBuilder.h"

namespace coreplayer {

namespace {

// The compile log outlives the builder: raising 3614 long-jumps, so nothing
// of the builder may still be on the stack then.
std::string& compileLog()
{
    static thread_local std::string log;
    return log;
}

std::unique_ptr<GLSLProgram> translateAndLink(GlTableSource& tables, const AgalProgramPair& pair,
                                              AgalUsageSummary& vertexSummary, AgalUsageSummary& fragmentSummary,
                                              bool& translated)
{
    GlslProgramBuilder builder(tables);
    // The vertex program goes first, and a failure there skips the fragment program. The flag
    // tells the caller which half failed: false means the rewrite, true with a null result means
    // the build.
    translated = builder.translateAgalForDevice(ShaderSourceBase::kVertex, pair.vertex, pair.vertexLength,
                                                vertexSummary, pair.vendor, pair.renderer, pair.twoPlane,
                                                pair.dialect) &&
                 builder.translateAgalForDevice(ShaderSourceBase::kFragment, pair.fragment, pair.fragmentLength,
                                                fragmentSummary, pair.vendor, pair.renderer, pair.twoPlane,
                                                pair.dialect);
    if (!translated)
        return nullptr;
    std::unique_ptr<GLSLProgram> program = builder.buildProgram();
    if (!program)
        compileLog() = builder.errorText();
    return program;
}

} // namespace

std::unique_ptr<GLSLProgram> uploadAgalProgramPair(GlTableSource& tables, const AgalProgramPair& pair,
                                                   AgalUsageSummary& vertexSummary,
                                                   AgalUsageSummary& fragmentSummary, agal::AgalErrorReport& report)
{
    const int32_t level = profileLevel(pair.profile);
    // The fragment program is validated first, so when both are bad its error is the one reported
    // and the vertex program is not looked at.
    if (!agal::validateAgalProgram(pair.fragment, pair.fragmentLength, false, level, &report, "fragment") ||
        !agal::validateAgalProgram(pair.vertex, pair.vertexLength, false, level, &report, "vertex"))
        return nullptr;
    agal::summarizeAgalProgram(pair.vertex, pair.vertexLength, vertexSummary);
    agal::summarizeAgalProgram(pair.fragment, pair.fragmentLength, fragmentSummary);
    if (!agal::checkAgalLinkage(fragmentSummary, vertexSummary, &report))
        return nullptr;
    if (pair.profile == device3d::kBaselineConstrained || pair.profile == device3d::kBaseline) {
        // The check counts rewritten copies; the summaries stay those of
        // the programs as uploaded.
        AgalUsageSummary vertexCopy = vertexSummary;
        AgalUsageSummary fragmentCopy = fragmentSummary;
        if (!agal::checkNativeProgramLimits(pair.profile == device3d::kBaselineConstrained, pair.vertex,
                                            pair.vertexLength, vertexCopy, pair.fragment, pair.fragmentLength,
                                            fragmentCopy, &report))
            return nullptr;
    }
    bool translated = false;
    std::unique_ptr<GLSLProgram> program =
        translateAndLink(tables, pair, vertexSummary, fragmentSummary, translated);
    // With translated set, null means the build failed, and that path has just rewritten this
    // thread's log, so text left by an earlier upload never shows here.
    if (!program && translated)
        agal::reportAgalValueError(&report, agal::kErrNativeCompile, compileLog().c_str());
    return program;
}

} // namespace coreplayer
