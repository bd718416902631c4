#pragma once

// How the shader checks report what they refuse: the error id and what
// fills its message, raised at once in the calling script's environment,
// or kept for the caller to raise later. Without an environment a check
// only answers false.

#include <cstdint>
#include <cstddef>
#include <string_view>

#include "player/gpu/agal/AgalFormat.h"

namespace coreplayer {

class Context3DErrorSink;

namespace agal {

enum ErrorId : int32_t {
    kErrNativeCompile = 3614,
    kErrTooShort = 3615,
    kErrMagic = 3616,
    kErrVersion = 3617,
    kErrProgramType = 3618,
    kErrShaderType = 3619,
    kErrOpcodeRange = 3620,
    kErrOpcodeNotImplemented = 3621,
    kErrFragmentOnlyOpcode = 3622,
    kErrNestingUnderflow = 3623,
    kErrNestingOverflow = 3624,
    kErrBothConstants = 3625,
    kErrBothIndirect = 3626,
    kErrDestinationNotZero = 3627,
    kErrDestinationMaskXyz = 3628,
    kErrTooManyTokens = 3629,
    kErrFragmentNotFragment = 3630,
    kErrVertexNotVertex = 3631,
    kErrVaryingNotWritten = 3632,
    kErrVaryingPartial = 3633,
    kErrFragmentOutputPartial = 3634,
    kErrVertexOutputPartial = 3635,
    kErrUnusedOperand = 3636,
    kErrSamplerInVertex = 3637,
    kErrSamplerNotSecond = 3638,
    kErrIndirectInFragment = 3639,
    kErrIndirectNotConstant = 3640,
    kErrIndirectNotAllowed = 3641,
    kErrIndirectSourceType = 3642,
    kErrIndirectFieldsNotZero = 3643,
    kErrVaryingReadInVertex = 3644,
    kErrAttributeReadInFragment = 3645,
    kErrOutputRead = 3646,
    kErrTemporaryUnwritten = 3647,
    kErrTemporaryComponentUnwritten = 3648,
    kErrSamplerWritten = 3649,
    kErrVaryingWrittenInFragment = 3650,
    kErrAttributeWritten = 3651,
    kErrConstantWritten = 3652,
    kErrMaskZero = 3653,
    kErrReservedBits = 3654,
    kErrUnknownRegister = 3655,
    kErrSamplerIndex = 3656,
    kErrVaryingIndex = 3657,
    kErrAttributeIndex = 3658,
    kErrConstantIndex = 3659,
    kErrOutputIndex = 3660,
    kErrTemporaryIndex = 3661,
    kErrCubeWrap = 3662,
    kErrSamplerDimension = 3664,
    kErrSamplerFilter = 3665,
    kErrSamplerMipmap = 3666,
    kErrSamplerWrap = 3667,
    kErrSamplerSpecial = 3668,
    kErrMatrixSwizzle = 3689,
    kErrSecondNotSampler = 3693,
    kErrSamplerDiffers = 3696,
    kErrColorOutputMask = 3701,
    kErrScalarSwizzle = 3703,
    kErrVersionForProfile = 3725,
    kErrNeedsVersion2 = 3726,
    kErrOpenConditional = 3739,
    kErrComputedCoordinateInIf = 3741,
    kErrDerivativeInIf = 3742,
    kErrColorWrittenTwice = 3744,
    kErrEmptyBranch = 3748,
    kErrDepthIndex = 3749,
    kErrDepthInVertex = 3750,
    kErrOutputInConditional = 3751,
    kErrBrokenElse = 3752,
    kErrDepthMask = 3756,
    kErrVersionsDiffer = 3757,
    kErrConstantCondition = 3758,
    kErrNonConsecutiveOutputs = 3775,
    kErrInstanceIdWritten = 3786,
    kErrInstanceIdInFragment = 3788,
    kErrInstanceIdVersion = 3789,
    kErrVertexOnlyOpcode = 3803,
    kErrAnisotropicInVertex = 3804,
    kErrVertexTextureVersion = 3805,
};

// Which values fill "%1" to "%4" of the message.
enum class ErrorKind : int32_t {
    kNone = 0,
    kNameToken = 1,       // program name, token
    kNameValueToken = 2,  // program name, value, token
    kNameOpcodeToken = 3, // program name, opcode name, token
    kBare = 4,            // no arguments
    kText = 5,            // the recorded text
    kOperand = 6,         // program name, operand name, token, value
    kNativeLimit = 7,     // "vertex" or "fragment", limit, count
};

struct PendingError {
    ErrorKind kind = ErrorKind::kNone;
    int32_t id = 0;
    int32_t value = 0;
    const OpcodeInfo* opcode = nullptr;
    int32_t limit = 0;
    int32_t count = 0;
    bool vertex = false;
};

// Holds nothing on the heap: raising long-jumps over whoever owns it.
struct AgalErrorReport {
    Context3DErrorSink* environment = nullptr;
    char programName[16] = {};
    const char* operandName = "";
    // The current token number.
    char tokenText[16] = {};
    // The text of a kind-5 error, owned by the caller.
    const char* valueText = "";
    bool collectOnly = false;
    PendingError pending;

    bool failed() const { return pending.id != 0; }
    void setProgramName(const char* name);
    void setTokenNumber(uint32_t n);
};

// The message arguments of a pending error, in "%1" order, formatted into
// fixed buffers.
struct AgalErrorArguments {
    char numbers[3][16] = {};
    std::string_view values[4];
    size_t count = 0;
};
AgalErrorArguments argumentsOf(const AgalErrorReport& report);

void initAgalErrorReport(AgalErrorReport& report, Context3DErrorSink* environment, bool collectOnly);
// Throws the pending error in the report's environment.
[[noreturn]] void raiseAgalError(const AgalErrorReport& report);
// Records the error (when the report has an environment) and raises it
// unless collecting; answers false for the caller to return.
bool reportError(AgalErrorReport* report, ErrorKind kind, int32_t id, int32_t value = 0,
                 const OpcodeInfo* opcode = nullptr);
bool reportAgalValueError(AgalErrorReport* report, int32_t id, const char* text);
bool reportNativeLimitError(AgalErrorReport* report, int32_t id, int32_t limit, int32_t count, bool vertex);

} // namespace agal

} // namespace coreplayer
