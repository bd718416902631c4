#pragma once

// The checks a clear or draw passes before the back end runs it. The back
// end calls them without an error sink (a broken rule only answers false);
// a script call whose command failed with error checking on calls them
// again with one, and the first broken rule raises its error.

#include <cstdint>

namespace coreplayer {

class Context3DDevice;
class Context3DErrorSink;
class DeviceTextureBase;
struct DeviceRenderState;

namespace context3d_validation {

enum ErrorId : int32_t {
    kErrNoProgram = 3600,
    kErrNoIndexBuffer = 3601,
    kErrSanityCheck = 3602,
    kErrNotEnoughIndices = 3603,
    kErrSamplerBindsTarget = 3604,
    kErrSamplerInvalidTexture = 3605,
    kErrSamplerFormat = 3606,
    kErrStreamNotUsed = 3607,
    kErrStreamInvalid = 3608,
    kErrStreamVertices = 3609,
    kErrStreamOffset = 3610,
    kErrStreamNotSet = 3611,
    kErrSamplerUndefined = 3663,
    kErrClearEveryFrame = 3692,
    kErrSamplerMismatch = 3695,
    kErrSamplerNotUsed = 3697,
    kErrBackBufferNotConfigured = 3698,
    kErrIncompleteTexture = 3700,
    kErrScissor = 3706,
    kErrStreamingTarget = 3712,
    kErrIncompleteStreaming = 3713,
    kErrStandardProfileOld = 3724,
    kErrSlotZero = 3728,
    kErrTargetsDiffer = 3729,
    kErrTargetTwice = 3730,
    kErrCompressedTarget = 3746,
    kErrClampRequired = 3753,
    kErrDimensionMismatch = 3754,
    kErrRectangleMips = 3755,
    kErrReadMode = 3763,
    kErrTargetOutputs = 3774,
    kErrDepthOutput = 3776,
    kErrClearBeforeFirstDraw = 3777,
    kErrVideoMips = 3778,
    kErrStandardProfile = 3779,
    kErrInstancesFirst = 3792,
    kErrInstanceElements = 3785,
};

bool validateState(Context3DDevice& device, DeviceRenderState& state, Context3DErrorSink* errors);
// Rules 1 and 2: the back buffer and the render-target slots.
bool validateRenderTargets(Context3DDevice& device, const DeviceRenderState& state, Context3DErrorSink* errors);
// Rule 4: what must have been cleared before a draw.
bool validateClears(Context3DDevice& device, const DeviceRenderState& state, Context3DErrorSink* errors);
bool validateSampler(Context3DDevice& device, uint64_t token, DeviceTextureBase* texture,
                     Context3DErrorSink* errors);
// Commands the back end reports done without drawing.
bool isNoOpCommand(const DeviceRenderState& state);
// Whether a sampler reads the base level alone.
bool baseLevelOnly(uint64_t token);
// 0 no stencil work, 1 one-sided with the back actions, 2 with the front
// actions, 3 two-sided.
int32_t stencilMode(const DeviceRenderState& state);

} // namespace context3d_validation

} // namespace coreplayer
