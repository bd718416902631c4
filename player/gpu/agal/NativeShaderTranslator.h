#pragma once

// Holds a program pair to the resource limits of a simple native shader
// model, so that programs too large for such hardware are refused the same
// way on every device. Each program is rewritten into that model's forms,
// translated into its token stream (version token, instruction tokens with
// their parameter counts, parameter tokens with register type, number,
// mask or swizzle and modifiers), and the stream's instruction slots and
// registers are counted against fixed limits. The stream serves nothing
// else.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "player/gpu/agal/AgalErrorReport.h"
#include "player/gpu/device3d/AgalUsageSummary.h"

namespace coreplayer::agal {

enum NativeLimitError : int32_t {
    kErrNativeInstructions = 3715,
    kErrNativeAlu = 3716,
    kErrNativeTexture = 3717,
    kErrNativeConstants = 3718,
    kErrNativeTemporaries = 3719,
    kErrNativeInputs = 3720,
    kErrNativeDependentReads = 3721,
};

struct NativeShaderStats {
    int32_t instructionSlots = 0;
    int32_t fragmentInstructionLimit = 0;
    int32_t vertexInstructionLimit = 0;
    int32_t aluSlots = 0;
    int32_t aluLimit = 0;
    int32_t textureSlots = 0;
    int32_t textureLimit = 0;
    int32_t constants = 0;
    int32_t fragmentConstantLimit = 0;
    int32_t vertexConstantLimit = 0;
    int32_t temporaries = 0;
    int32_t temporaryLimit = 0;
    int32_t inputs = 0;
    int32_t inputLimit = 0;
    int32_t dependentReads = 0;
    int32_t dependentReadLimit = 0;
    // Counted by no instruction this translator writes.
    int32_t unusedCount = 0;
    int32_t unusedLimit = 8;
};

class NativeShaderTranslator {
public:
    // Shader-model-2 mode for baselineConstrained, else shader-model-3.
    explicit NativeShaderTranslator(bool shaderModel2) : m_shaderModel2(shaderModel2) {}

    // False when the program has no native form (the check is then
    // skipped); the summary takes the rewritten program's.
    bool translateForLimits(uint8_t shaderType, const uint8_t* program, size_t length, AgalUsageSummary& summary);

    const NativeShaderStats& stats() const { return m_stats; }

private:
    bool translate(uint8_t shaderType, const uint8_t* program, size_t length, AgalUsageSummary& summary,
                   std::vector<uint32_t>& tokens) const;
    void count(const std::vector<uint32_t>& tokens);

    bool m_shaderModel2;
    // Plain values only: a limit error raised after the count long-jumps
    // over the translator.
    NativeShaderStats m_stats;
};

bool checkNativeLimits(const NativeShaderStats& stats, AgalErrorReport* report, bool isVertex);

// The upload's sequence: the vertex program, then the fragment program,
// each checked after it translates; a program that does not translate skips
// the checks after it without an error.
bool checkNativeProgramLimits(bool shaderModel2, const uint8_t* vertex, size_t vertexLength,
                              AgalUsageSummary& vertexSummary, const uint8_t* fragment, size_t fragmentLength,
                              AgalUsageSummary& fragmentSummary, AgalErrorReport* report);

} // namespace coreplayer::agal
