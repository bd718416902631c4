/*
 * Checks a command's render state before it is carried out, and answers whether a command would
 * change nothing. validateState runs the rules in a fixed order, in which later rules use pointers
 * and values that earlier ones have proved or prepared. The first broken rule ends the check: with
 * an error sink it raises and does not return, without one the answer is false. The checks also
 * write: they adjust sampler tokens in the state and leave markers on the bound textures.
 */
#include "player/gpu/device3d/Context3DValidation.h"

#include <cstdio>
#include <string_view>

#include "player/gpu/device3d/Context3DDevice.h"
#include "player/gpu/device3d/Context3DErrorSink.h"
#include "player/gpu/device3d/DeviceIndexBuffer.h"
#include "player/gpu/device3d/DeviceProgram.h"
#include "player/gpu/device3d/DeviceTextureBase.h"
#include "player/gpu/device3d/DeviceTextureFormats.h"
#include "player/gpu/device3d/DeviceVertexBuffer.h"
#include "player/gpu/device3d/SamplerToken.h"

namespace coreplayer::context3d_validation {

namespace {

using namespace device3d;
using Kind = Context3DErrorSink::Kind;
using Decimal = Context3DErrorSink::Decimal;

// The false is reached only without a sink, since raise never returns. Callers can therefore write
// the failure as their return value in both cases.
bool fail(Context3DErrorSink* errors, int32_t id, std::initializer_list<std::string_view> arguments = {},
          Kind kind = Context3DErrorSink::kError)
{
    if (errors)
        errors->raise(kind, id, arguments);
    return false;
}

bool failAt(Context3DErrorSink* errors, int32_t id, int64_t index, Kind kind = Context3DErrorSink::kError)
{
    // The text lives in this stack frame, which lasts until raise has been called, and the long
    // jump skips no destructor that matters.
    const Decimal argument(index);
    return fail(errors, id, {argument}, kind);
}

// A resource counts only if it is set, was made by this very device and is valid; one from another
// device is treated like a missing one.
bool usable(const DeviceResource* resource, const Context3DDevice& device)
{
    return resource && resource->belongsTo(&device) && resource->isValid();
}

bool isSampler(uint64_t token)
{
    return sampler_token::type(token) == sampler_token::kSamplerType;
}

// Needs a texture in slot i. validateRenderTargets goes through the slots upwards, so each filled
// slot below i has already passed.
bool renderTargetRule(Context3DDevice& device, const DeviceRenderState& state, int32_t i,
                      Context3DErrorSink* errors)
{
    const DeviceRenderTarget& slot = state.renderTargets[i];
    const TextureFormatRow& format = textureFormat(slot.texture->format());
    if (!format.renderable)
        return fail(errors, kErrCompressedTarget);
    if (i >= 1) {
        if (device.profile() < kStandardConstrained) {
            // Code of SWF version 29 or lower gets the older error id. Without a sink the choice
            // has no effect.
            const bool old = errors && errors->swfVersion() <= 29;
            return fail(errors, old ? kErrStandardProfileOld : kErrStandardProfile);
        }
        const DeviceRenderTarget& first = state.renderTargets[0];
        if (!first.texture)
            return fail(errors, kErrSlotZero);
        const DeviceRenderTarget& previous = state.renderTargets[i - 1];
        // Bytes per pixel are compared with the slot just below, when it is filled, so formats may
        // differ as long as their sizes match.
        const bool bytesDiffer =
            previous.texture && textureFormat(previous.texture->format()).bytes != format.bytes;
        if (slot.width != first.width || slot.height != first.height ||
            slot.enableDepthAndStencil != first.enableDepthAndStencil || slot.antiAlias != first.antiAlias ||
            slot.scaleX != first.scaleX || bytesDiffer ||
            slot.texture->optimizeForRenderToTexture() != first.texture->optimizeForRenderToTexture())
            return fail(errors, kErrTargetsDiffer);
    }
    for (int32_t j = 0; j < i; ++j) {
        const DeviceRenderTarget& other = state.renderTargets[j];
        // One texture may fill two slots if the surface selectors differ, as with two faces of a
        // cube.
        if (other.texture == slot.texture && other.surfaceSelector == slot.surfaceSelector)
            return fail(errors, kErrTargetTwice);
    }
    return true;
}

bool indexRules(const Context3DDevice& device, const DeviceRenderState& state, Context3DErrorSink* errors)
{
    if (!usable(state.program, device))
        return fail(errors, kErrNoProgram);
    const DeviceIndexBuffer* indices = state.indexBuffer;
    if (!usable(indices, device))
        return fail(errors, kErrNoIndexBuffer);
    // The arguments are written only for a broken rule: every draw passes
    // here.
    if (uint32_t(state.numTriangles) > 16777215u || uint32_t(state.firstIndex) > 16777215u) {
        const Decimal triangles(state.numTriangles);
        const Decimal offset(state.firstIndex);
        return fail(errors, kErrSanityCheck, {triangles, offset});
    }
    if (indices->hasMissingRanges())
        return fail(errors, kErrNoIndexBuffer);
    // Each triangle takes three indices. Ten triangles from index 6 need 6 + 30 = 36 of them, and
    // a buffer of exactly 36 passes.
    if (int64_t(state.firstIndex) + 3 * int64_t(state.numTriangles) > indices->count()) {
        const Decimal triangles(state.numTriangles);
        const Decimal offset(state.firstIndex);
        const Decimal count(indices->count());
        return fail(errors, kErrNotEnoughIndices, {triangles, offset, count}, Context3DErrorSink::kRangeError);
    }
    return true;
}

// Matches the outputs the fragment program writes with the targets in place. Reads the program
// without a check, so indexRules must have passed.
bool outputRules(const DeviceRenderState& state, Context3DErrorSink* errors)
{
    const AgalUsageSummary& fragment = state.program->fragmentUsage;
    for (int32_t j = 0; j < kRenderTargets; ++j) {
        const DeviceTextureBase* texture = state.renderTargets[j].texture;
        const bool written = fragment.outputs[j] != 0;
        if (!texture) {
            // An empty slot 0 means the back buffer, so output 0 is free to be written there; a
            // higher output needs a texture to go to.
            if (j >= 1 && written)
                return fail(errors, kErrTargetOutputs);
            continue;
        }
        if (texture->streamingLevels() != 0)
            return fail(errors, kErrStreamingTarget);
        if (!written)
            return fail(errors, kErrTargetOutputs);
        // A texture cannot be read and rendered into by the same draw, whichever sampler it is
        // bound to.
        for (int32_t k = 0; k < kSamplers; ++k) {
            if (state.textures[k] == texture)
                return failAt(errors, kErrSamplerBindsTarget, k);
        }
    }
    const DeviceRenderTarget& first = state.renderTargets[0];
    // The depth buffer in question belongs to the texture target if slot 0 has one, else to the
    // back buffer.
    const bool hasDepth = first.texture ? first.enableDepthAndStencil != 0 : state.backBuffer.depthAndStencil != 0;
    if (fragment.depthOutput != 0 && !hasDepth)
        return fail(errors, kErrDepthOutput);
    return true;
}

// Finds textures that are bound but that no program samples. The opposite case, a sampler without
// a usable texture, is found by validateSampler.
bool bindingRules(const Context3DDevice& device, const DeviceRenderState& state, Context3DErrorSink* errors)
{
    const AgalUsageSummary& fragment = state.program->fragmentUsage;
    const AgalUsageSummary& vertex = state.program->vertexUsage;
    for (int32_t k = 0; k < kSamplers; ++k) {
        const DeviceTextureBase* texture = state.textures[k];
        if (!texture)
            continue;
        if (!usable(texture, device))
            return failAt(errors, kErrSamplerInvalidTexture, k);
        const bool declared =
            isSampler(fragment.fragmentSamplers[k]) || (k < kVertexSamplers && isSampler(vertex.vertexSamplers[k]));
        if (!declared)
            return failAt(errors, kErrSamplerNotUsed, k);
    }
    return true;
}

// The token is a reference into the render state, so the filter change below is what later rules
// and the command see.
bool samplerRule(Context3DDevice& device, uint64_t& token, DeviceTextureBase* texture, int32_t i, bool fragment,
                 Context3DErrorSink* errors)
{
    // validateSampler raises the more exact error where it has one. Where it only answers false,
    // the general format error with the sampler number is raised here.
    if (!validateSampler(device, token, texture, errors))
        return failAt(errors, kErrSamplerFormat, i);
    // Passing validation without a texture means that the token is not a sampler, so nothing is
    // left to check.
    if (!texture)
        return true;
    if (sampler_token::isUsed(token)) {
        const bool noMips = sampler_token::mipFilter(token) == 0;
        if (texture->streamingLevels() != 0 && noMips && !texture->isComplete(true))
            return failAt(errors, kErrIncompleteStreaming, i);
        if (!texture->isComplete(baseLevelOnly(token)))
            return failAt(errors, kErrIncompleteTexture, i);
    }
    if (fragment) {
        const uint32_t filter = sampler_token::filter(token);
        // Anisotropic filtering needs mip levels; without them it is linear.
        if (sampler_token::mipFilter(token) == 0 && filter >= kAnisotropic2x && filter <= kAnisotropic16x)
            token = sampler_token::withFilter(token, kLinear);
    }
    // Clears the marker an earlier draw may have left. sharedTextureRules relies on finding -1 at
    // the first sampler that uses the texture.
    texture->samplerMarker = -1;
    return true;
}

// The token a sampler number is used with: the fragment one when the
// fragment program uses it, else the vertex one.
uint64_t effectiveToken(const DeviceRenderState& state, int32_t m, bool& isFragment)
{
    // Numbers from kVertexSamplers up exist only for fragments; testing that first keeps the
    // vertex array from being read past them.
    isFragment = m >= kVertexSamplers || sampler_token::isUsed(state.samplerStates[m]);
    return isFragment ? state.samplerStates[m] : state.vertexSamplerStates[m];
}

// A texture bound to several samplers must be sampled the same way by all of them. The first
// sampler leaves its number on the texture and later ones are compared with it: bound at 2 and 5,
// the texture is marked 2, and at 5 the tokens of 2 and 5 are compared.
bool sharedTextureRules(const DeviceRenderState& state, Context3DErrorSink* errors)
{
    using sampler_token::bits;
    for (int32_t m = 0; m < kSamplers; ++m) {
        DeviceTextureBase* texture = state.textures[m];
        if (!texture)
            continue;
        if (texture->samplerMarker == -1) {
            texture->samplerMarker = m;
            continue;
        }
        const int32_t f = texture->samplerMarker;
        bool fragmentF = false;
        bool fragmentM = false;
        const uint64_t tokenF = effectiveToken(state, f, fragmentF);
        const uint64_t tokenM = effectiveToken(state, m, fragmentM);
        // Between a fragment and a vertex token bits 60 to 63 are left out of the comparison; two
        // tokens of the same program must agree up to bit 63.
        const int32_t hi = fragmentF != fragmentM ? 59 : 63;
        if (bits(tokenF, 24, hi) != bits(tokenM, 24, hi)) {
            const Decimal first(m);
            const Decimal second(f);
            return fail(errors, kErrSamplerMismatch, {first, second});
        }
    }
    // The other way to share: both programs use the same sampler number. Bits 16 to 23 and 60 to
    // 63 may differ there.
    for (int32_t i = 0; i < kVertexSamplers; ++i) {
        const uint64_t fragment = state.samplerStates[i];
        const uint64_t vertex = state.vertexSamplerStates[i];
        if (!state.vertexTextures[i] || !sampler_token::isUsed(fragment) || !sampler_token::isUsed(vertex))
            continue;
        if (bits(fragment, 0, 15) != bits(vertex, 0, 15) || bits(fragment, 24, 59) != bits(vertex, 24, 59)) {
            const Decimal index(i);
            return fail(errors, kErrSamplerMismatch, {index, index});
        }
    }
    return true;
}

int32_t formatBytes(int32_t format)
{
    switch (format) {
    case kFloat1:
    case kBytes4:
        return 4;
    case kFloat2:
        return 8;
    case kFloat3:
        return 12;
    case kFloat4:
        return 16;
    default:
        // A format not listed counts as zero bytes, so streamRules then only requires the offset
        // itself to lie within the vertex.
        return 0;
    }
}

bool streamRules(Context3DDevice& device, const DeviceRenderState& state, Context3DErrorSink* errors)
{
    // Looks only at the first stream with a format, which must advance per vertex and not per
    // instance; the break leaves the later ones free.
    for (int32_t k = 0; k < kStreams; ++k) {
        const DeviceVertexStream& stream = state.streams[k];
        if (stream.format == 0)
            continue;
        if (stream.buffer && stream.buffer->instancesPerElement() != 0)
            return failAt(errors, kErrInstancesFirst, k);
        break;
    }
    const AgalUsageSummary& vertex = state.program->vertexUsage;
    for (int32_t k = 0; k < kStreams; ++k) {
        const DeviceVertexStream& stream = state.streams[k];
        const bool read = vertex.attributes[k] != 0;
        const DeviceVertexBuffer* buffer = stream.buffer;
        if (!buffer) {
            // A stream the program reads may be missing only if the back end calls it optional;
            // the base device never does.
            if (read && !device.isStreamOptional(k))
                return failAt(errors, kErrStreamNotSet, k);
            continue;
        }
        if (!read)
            return failAt(errors, kErrStreamNotUsed, k);
        if (!usable(buffer, device))
            return failAt(errors, kErrStreamInvalid, k);
        if (buffer->instancesPerElement() != 0) {
            // Each element serves instancesPerElement instances: 3 elements at 4 instances each
            // cover 12, and a 13th fails. The product is taken in 64 bits so that it cannot
            // overflow.
            if (int64_t(state.numInstances) > int64_t(buffer->count()) * buffer->instancesPerElement())
                return failAt(errors, kErrInstanceElements, k);
        } else if (buffer->count() <= int32_t(state.indexBuffer->maxIndex())) {
            return failAt(errors, kErrStreamVertices, k, Context3DErrorSink::kRangeError);
        }
        if (buffer->hasMissingRanges())
            return failAt(errors, kErrStreamInvalid, k);
        // The attribute must end within its vertex. With 8 dwords, or 32 bytes, a kFloat3 fits at
        // offset 20 (20 + 12 = 32) but not at 24.
        if (stream.byteOffset < 0 ||
            int64_t(stream.byteOffset) + formatBytes(stream.format) > int64_t(buffer->dwordsPerVertex()) * 4)
            return failAt(errors, kErrStreamOffset, k, Context3DErrorSink::kRangeError);
    }
    return true;
}

bool scissorRule(const DeviceRenderState& state, Context3DErrorSink* errors)
{
    const DeviceScissor& s = state.scissor;
    if (!s.isSet())
        return true;
    // At least one pixel of the rectangle must lie in the target. With x = -10 a width of 10 ends
    // at 0 and fails, while 11 reaches the first column. The 64-bit sums cannot overflow.
    const bool meets = int64_t(s.x) + s.width >= 1 && s.x < state.target.width && int64_t(s.y) + s.height >= 1 &&
                       s.y < state.target.height;
    return meets || fail(errors, kErrScissor);
}

bool formatCheck(const Context3DDevice& device, uint64_t token, const DeviceTextureBase& texture,
                 Context3DErrorSink* errors)
{
    if (!device.compatibility().strictTextureFormats ||
        sampler_token::format(token) == textureFormat(texture.format()).readMode)
        return true;
    // With strictSamplerFormats the mismatch raises its own error here. Without it the check only
    // answers false, and during a draw samplerRule raises the general one.
    if (errors && device.compatibility().strictSamplerFormats)
        failAt(errors, kErrReadMode, sampler_token::registerNumber(token));
    return false;
}

bool clampCheck(const Context3DDevice& device, uint64_t token, const DeviceTextureBase& texture,
                Context3DErrorSink* errors)
{
    if (sampler_token::wrap(token) != 0)
        return fail(errors, kErrClampRequired);
    return formatCheck(device, token, texture, errors);
}

} // namespace

bool validateRenderTargets(Context3DDevice& device, const DeviceRenderState& state, Context3DErrorSink* errors)
{
    // No command passes until the back buffer has a size, even one that renders only into
    // textures.
    if (state.backBuffer.width == 0 || state.backBuffer.height == 0)
        return fail(errors, kErrBackBufferNotConfigured);
    for (int32_t i = 0; i < kRenderTargets; ++i) {
        if (state.renderTargets[i].texture && !renderTargetRule(device, state, i, errors))
            return false;
    }
    return true;
}

bool validateClears(Context3DDevice& device, const DeviceRenderState& state, Context3DErrorSink* errors)
{
    const DeviceRenderTarget& first = state.renderTargets[0];
    if (!first.texture) {
        // A back buffer with depth and stencil needs every bit of kClearAll cleared before a draw;
        // a clear of the colour alone is not enough then.
        const uint8_t needed = state.backBuffer.depthAndStencil ? kClearAll : kClearColor;
        return (device.backBufferCleared() & needed) == needed || fail(errors, kErrClearEveryFrame);
    }
    if (device.compatibility().clearTargetsBeforeDraw) {
        for (const DeviceRenderTarget& slot : state.renderTargets) {
            // A target never cleared still passes if isComplete(true) holds for it. Every filled
            // slot is tested, not only the first.
            if (slot.texture && !slot.texture->everCleared && !slot.texture->isComplete(true))
                return fail(errors, kErrClearBeforeFirstDraw);
        }
        return true;
    }
    // Below kStandardConstrained the mask stays 0, which any cleared state satisfies, so such
    // profiles are not held to a clear.
    uint8_t needed = 0;
    if (device.profile() >= kStandardConstrained)
        needed = first.enableDepthAndStencil ? kClearAll : kClearColor;
    return (device.targetCleared() & needed) == needed || fail(errors, kErrClearEveryFrame);
}

// Clears stop after the target rules, as they use no program, buffers or samplers. The state is
// not const because samplerRule rewrites tokens in it.
bool validateState(Context3DDevice& device, DeviceRenderState& state, Context3DErrorSink* errors)
{
    if (!validateRenderTargets(device, state, errors))
        return false;
    if (state.command == kClear)
        return true;
    if (state.command != kDraw)
        return false;
    // The order matters: indexRules proves the program and index buffer usable, and outputRules,
    // bindingRules and streamRules then read them without checking again.
    if (!validateClears(device, state, errors) || !indexRules(device, state, errors) || !outputRules(state, errors) ||
        !bindingRules(device, state, errors))
        return false;
    for (int32_t i = 0; i < kVertexSamplers; ++i) {
        if (!samplerRule(device, state.vertexSamplerStates[i], state.vertexTextures[i], i, false, errors))
            return false;
    }
    for (int32_t i = 0; i < kSamplers; ++i) {
        if (!samplerRule(device, state.samplerStates[i], state.textures[i], i, true, errors))
            return false;
    }
    // Must follow both sampler loops, which reset the markers and replace anisotropic filters
    // without mip levels by linear; the tokens are compared in that final form.
    return sharedTextureRules(state, errors) && streamRules(device, state, errors) && scissorRule(state, errors);
}

// Checks one token against the texture it would sample. The token is a copy here, so nothing in
// the state changes. A token that is no sampler passes with any texture, even none.
bool validateSampler(Context3DDevice& device, uint64_t token, DeviceTextureBase* texture,
                     Context3DErrorSink* errors)
{
    if (!isSampler(token))
        return true;
    const uint32_t index = sampler_token::registerNumber(token);
    if (!usable(texture, device))
        return failAt(errors, kErrSamplerUndefined, index);
    const uint32_t dimension = sampler_token::dimension(token);
    const bool plainSampling = sampler_token::mipFilter(token) == 0 && sampler_token::lodBias(token) == 0;
    switch (texture->kind()) {
    case kKindTexture:
        if (dimension != 0)
            return fail(errors, kErrDimensionMismatch);
        return formatCheck(device, token, *texture, errors);
    case kKindCubeTexture:
        if (dimension != 1)
            return fail(errors, kErrDimensionMismatch);
        return clampCheck(device, token, *texture, errors);
    case kKindRectangleTexture:
        if (dimension != 0)
            return fail(errors, kErrDimensionMismatch);
        if (!plainSampling)
            return fail(errors, kErrRectangleMips);
        return clampCheck(device, token, *texture, errors);
    case kKindVideoTexture:
        // Answers false without raising; during a draw samplerRule then raises the general sampler
        // error.
        if (dimension != 0)
            return false;
        if (!plainSampling)
            return fail(errors, kErrVideoMips);
        return clampCheck(device, token, *texture, errors);
    default:
        return false;
    }
}

// Tells samplerRule how much of a texture must be complete. A token of dimension 1, the one cube
// textures require, never gets by with the base level alone, nor does one with a level bias.
bool baseLevelOnly(uint64_t token)
{
    return sampler_token::mipFilter(token) == 0 && sampler_token::lodBias(token) == 0 &&
           sampler_token::dimension(token) != 1;
}

// Picks which stencil actions a draw needs: 0 none, 1 the back set, 2 the front set, 3 both
// separately. With front faces culled only back faces are drawn, so the back set is enough, and
// the reverse.
int32_t stencilMode(const DeviceRenderState& state)
{
    if (!state.target.depthAndStencil)
        return 0;
    // Equal sets need no split by face, so the back set stands for both; if it holds the defaults,
    // stencil work is not needed.
    if (state.stencilBack == state.stencilFront || state.cullFace == kFaceFront)
        return state.stencilBack.isDefault() ? 0 : 1;
    if (state.cullFace == kFaceBack)
        return state.stencilFront.isDefault() ? 0 : 2;
    return 3;
}

bool isNoOpCommand(const DeviceRenderState& state)
{
    if (state.command == kClear)
        return state.clearMask == 0;
    if (state.command != kDraw)
        return false;
    // An empty write mask alone does not make a draw idle, because stencil actions could still
    // change the stencil buffer; the stencil mode must be 0 as well.
    return state.cullFace == kFaceFrontAndBack || state.numTriangles == 0 ||
           (state.writeMask == 0 && stencilMode(state) == 0);
}

} // namespace coreplayer::context3d_validation
