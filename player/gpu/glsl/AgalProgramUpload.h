#pragma once

// The upload of a shader program pair, from bytes to a linked program: the
// fragment and vertex programs validated, summarised and checked for
// linkage, held to the native shader-model limits under the baseline
// profiles, then rewritten, written as GLSL and linked. The first failure
// is raised (or kept, when the report collects) through the report.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "player/gpu/agal/AgalErrorReport.h"
#include "player/gpu/device3d/AgalUsageSummary.h"
#include "player/gpu/glsl/GLSLProgram.h"

namespace coreplayer {

struct AgalProgramPair {
    const uint8_t* vertex = nullptr;
    size_t vertexLength = 0;
    const uint8_t* fragment = nullptr;
    size_t fragmentLength = 0;
    // The context's profile (0 baselineConstrained ... 6 enhanced).
    int32_t profile = 1;
    // The GL device's: GLSL ES dialect 2 or 3, two-plane compressed
    // sampling, and its GL strings (may be null).
    int32_t dialect = 2;
    bool twoPlane = false;
    const char* vendor = nullptr;
    const char* renderer = nullptr;
};

// Null on failure: with the report's error set unless the rewrite found no
// form for a program, which is no script error.
std::unique_ptr<GLSLProgram> uploadAgalProgramPair(GlTableSource& tables, const AgalProgramPair& pair,
                                                   AgalUsageSummary& vertexSummary,
                                                   AgalUsageSummary& fragmentSummary, agal::AgalErrorReport& report);

} // namespace coreplayer
