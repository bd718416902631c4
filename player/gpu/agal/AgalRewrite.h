#pragma once

// Rewrites a validated shader program into an equivalent one that a target
// can express: matrix opcodes become dot products, two-plane textures are
// sampled twice, and for the shader-model check swizzles, indirect reads,
// scalar operations and output writes take the forms a simple shader model
// allows. Each pass replaces tokens by short sequences through a fresh
// scratch register and runs again on its output until nothing changes.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "player/gpu/device3d/AgalUsageSummary.h"

namespace coreplayer::agal {

// Bit numbers of the flags word.
enum RewriteBit : int32_t {
    kExpandMatrices = 0,
    kLowerNormalize = 1,
    kLowerDivide = 4,
    kLowerSaturate = 5,
    kNormalizeThroughScratch = 6,
    kIndirectThroughAddress = 8,
    kLowerSquareRoot = 9,
    kLowerNegate = 10,
    kMaskedSampleThroughScratch = 12,
    kKillReadsScratch = 13,
    kTwoAttributesThroughScratch = 14,
    kPowCrossIntoTemporary = 15,
    kSplitScalarOpcodes = 16,
    kNarrowNormalizeThroughScratch = 17,
    kTwoVaryingsThroughScratch = 18,
    kSwizzledCoordinateThroughScratch = 19,
    kSwizzledCrossThroughScratch = 20,
    kIndirectSourceThroughScratch = 21,
    kOutputsByMove = 22,
    kPowAliasThroughScratch = 23,
    kCrossAliasThroughScratch = 24,
    kMatrixAliasThroughScratch = 25,
    kExpandMaskedMatrices = 26,
    kLegalizeSwizzles = 27,
    kOpaqueCompressedAlpha = 28,
    kConstantCoordinateThroughScratch = 29,
    kTwoPlaneSampling = 30,
    kLowerEquality = 31,
    kZeroMissingChannels = 32,
    kDepthThroughScalar = 35,
    kTwoConstantsThroughScratch = 36,
};

constexpr uint64_t rewriteFlag(RewriteBit bit) { return uint64_t(1) << bit; }

// The highest scratch register a pass may use: at most 26 passes.
constexpr int32_t kLastScratch = 25;

// On success out holds the rewritten program, or nothing when the program
// needed no change. The summary's conditional varying masks are cleared as
// their varyings gain a leading clear.
bool rewriteAgalProgram(const uint8_t* program, size_t length, uint64_t flags, std::vector<uint8_t>& out,
                        AgalUsageSummary& summary, int32_t scratch = 0);

} // namespace coreplayer::agal
