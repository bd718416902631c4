#pragma once

// The checks a shader program passes before it is translated: its header,
// then every token against the opcode table, the register files and the
// limits row of its version and the context's profile level. The first
// broken rule fails the program. Relaxed mode is for the rewrite pass's own
// output: it admits the rewrite-only register types and skips the rules
// that only script programs must keep.

#include <cstddef>
#include <cstdint>

#include "player/gpu/agal/AgalErrorReport.h"
#include "player/gpu/device3d/AgalLimits.h"

namespace coreplayer::agal {

// The components of each temporary written so far.
struct TemporaryMasks {
    uint8_t masks[26] = {};
};

// environment and programName fill the report; a null report (or one
// without an environment) only answers.
bool validateAgalProgram(const uint8_t* program, size_t length, bool relaxed, int32_t profileLevel,
                         AgalErrorReport* report, const char* programName);
bool validateAgalOperand(uint64_t operand, uint8_t kind, uint8_t shaderType, bool relaxed,
                         const TemporaryMasks& written, const AgalLimits& row, AgalErrorReport* report,
                         uint8_t versionByte);
bool checkAgalRegisterIndex(uint8_t type, uint32_t index, uint8_t shaderType, const AgalLimits& row,
                            AgalErrorReport* report);

} // namespace coreplayer::agal
