#pragma once

// What one shader program uses, as its validator summarises it: the device
// reads its sampler operands, the attributes it reads and the outputs it
// writes. A flat record, copied whole.

#include <cstdint>

namespace coreplayer {

struct AgalConstantRange {
    uint16_t first;
    uint16_t count;
};

struct AgalUsageSummary {
    static constexpr int32_t kFragmentSamplers = 16;
    static constexpr int32_t kVertexSamplers = 4;

    uint8_t shaderType = 0;
    uint32_t version = 0;
    uint32_t tokenCount = 0;
    uint32_t usedVaryings = 0;
    // The 8-byte sampler operand of the last instruction that names each.
    uint64_t fragmentSamplers[kFragmentSamplers] = {};
    uint64_t vertexSamplers[kVertexSamplers] = {};
    // Component masks, bit 0 x to bit 3 w.
    uint8_t attributes[16] = {};
    uint8_t varyings[10] = {};
    uint8_t conditionalVaryings[10] = {};
    uint8_t constants[250] = {};
    uint8_t outputs[4] = {};
    uint8_t temporaries[26] = {};
    uint8_t depthOutput = 0;
    uint8_t literals[4] = {};
    // The rewrite pass uses a fresh scratch register on each of its up to
    // 26 passes.
    uint8_t scratchTemporaries[26] = {};
    uint8_t addressRegister = 0;
    uint8_t indirectConstants = 0;
    uint8_t usesTrigonometry = 0;
    uint8_t usesKillOrCompare = 0;
    uint8_t usesDerivatives = 0;
    uint8_t readsInstanceId = 0;
    uint32_t textureInstructions = 0;
    uint32_t killCount = 0;
    AgalConstantRange constantRanges[8] = {};
    uint32_t constantRangeCount = 0;
};

} // namespace coreplayer
