// The natives of Context3D that make resources and choose render targets:
// each checks its arguments in the fixed order, charges the budget, and
// wraps the back end's resource in its script object.

#include <algorithm>
#include <cstdio>

#include "api/ApiIndices.h"
#include "api/display3D/Context3DObject.h"
#include "api/display3D/Context3DScriptErrors.h"
#include "api/display3D/Context3DEnumerations.h"
#include "api/display3D/Display3DResourceObjects.h"
#include "api/display3D/Texture3DObject.h"
#include "api/display3D/TextureCube3DObject.h"
#include "api/display3D/TextureRectangle3DObject.h"
#include "api/display3D/TextureVideo3DObject.h"
#include "api/library/ApiScriptSupport.h"
#include "player/core/telemetry/TelemetryNestedRecords.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/gpu/device3d/Context3DDevice.h"
#include "player/gpu/device3d/Context3DTelemetry.h"
#include "player/gpu/device3d/DeviceCubeTexture.h"
#include "player/gpu/device3d/DeviceIndexBuffer.h"
#include "player/gpu/device3d/DeviceProgram.h"
#include "player/gpu/device3d/DeviceRectangleTexture.h"
#include "player/gpu/device3d/DeviceTextureBase.h"
#include "player/gpu/device3d/DeviceTexture.h"
#include "player/gpu/device3d/DeviceTextureFormats.h"
#include "player/gpu/device3d/DeviceVertexBuffer.h"
#include "player/gpu/device3d/DeviceVideoTexture.h"
#include "vm/core/MethodEnv.h"

namespace coreplayer::api {

using razuvez::Atom;
using razuvez::MethodEnv;

namespace {

using Kind = Context3DErrorSink::Kind;
constexpr Kind kError = Context3DErrorSink::kError;
constexpr Kind kArgument = Context3DErrorSink::kArgumentError;

// The numbers the script sees. Each raise also picks the error class, kError or kArgument, so a
// number and its class have to be kept together.
enum ErrorId : int32_t {
    kErrInvalidParameter = 2004,
    kErrBadInputSize = 3669,
    kErrBufferTooBig = 3670,
    kErrBufferZeroSize = 3671,
    kErrBufferCreation = 3672,
    kErrTextureSizeZero = 3681,
    kErrNotPowerOfTwo = 3682,
    kErrTextureTooBig = 3683,
    kErrResourceLimit = 3691,
    kErrCubeTooBig = 3705,
    kErrStreamingLevels = 3711,
    kErrStandardProfileOld = 3724,
    kErrCompressedTooSmall = 3745,
    kErrFormatProfile = 3759,
    kErrRectangleFormat = 3762,
    kErrBaselineOrExtended = 3765,
    kErrRectangleTooBig = 3766,
    kErrOutputIndex = 3770,
    kErrSurface2D = 3771,
    kErrSurfaceCube = 3772,
    kErrSurfaceRectangle = 3773,
    kErrStandardProfile = 3779,
    kErrBaselineOrAbove = 3782,
    kErrInstancesPerElement = 3784,
    kErrStandardExtended = 3787,
};

// An exclusive bound: createIndexBuffer refuses this very count, so 983039 is the largest it
// accepts.
constexpr int32_t kLargestIndexCount = 983040;
// Inclusive, unlike the index bound: 65535 vertices pass and 65536 raise 3670.
constexpr int32_t kLargestVertexCount = 65535;
// Counted in words of four bytes, so a vertex may take up to 256 bytes.
constexpr int32_t kLargestVertexWords = 64;
// Compared with the version ceiling, not with the version that errors.swfVersion() gives; below it
// a texture target gets no multisampling.
constexpr int32_t kFirstMultisampledTargetVersion = 36;
// Below this version the refusal of a rectangle texture is reported as 3765, from it on as 3782.
constexpr int32_t kFirstBaselineOrAboveVersion = 30;
// The same boundary as the constant above, seen from the other side: up to 29 an output above 0 on
// a low profile raises 3724, from 30 on 3779.
constexpr int32_t kLastOldProfileErrorVersion = 29;

using Decimal = Context3DErrorSink::Decimal;

// A new object of the API class standing for the resource, which it takes over.
template <typename Object>
Object* wrapObject(uint32_t classId, DeviceResource* resource, MethodEnv* env)
{
    // classId and Object have to belong together, since the result is cast without a test.
    razuvez::VmObject* classObject = PlayerToplevel::from(env->toplevel())->apiClass(classId);
    // Slot 0 holds the receiver, which is why the array has one entry while the argument count
    // passed to construct is 0.
    Atom argv[1] = {classObject->toAtom()};
    auto* made = static_cast<Object*>(razuvez::atomObject(classObject->construct(0, argv)));
    made->holder.adopt(resource);
    return made;
}

// For callers that need nothing but the atom. A caller that still has to set up the object uses
// wrapObject.
template <typename Object>
Atom wrap(uint32_t classId, DeviceResource* resource, MethodEnv* env)
{
    return wrapObject<Object>(classId, resource, env)->toAtom();
}

// A texture object that keeps its context and takes the device's
// compressed families as they are now.
template <typename Object>
Atom wrapTexture(Context3DObject& context, uint32_t classId, DeviceTextureBase* texture,
                 const Context3DDevice& device, MethodEnv* env)
{
    Object* made = wrapObject<Object>(classId, texture, env);
    made->setContext3D(&context);
    // A copy taken at creation; the object does not ask the device again through this field.
    made->compressionSupport = uint8_t(device.textureCompressionSupport());
    return made->toAtom();
}

// Has to run before the back end makes anything. After a successful reserve, the same kind and
// byte count must either be put on the made resource or be handed to refundUnmade, or the budget
// drifts.
void reserve(Context3DDevice& device, int32_t kind, uint64_t bytes, Context3DScriptErrors& errors)
{
    if (!device.reserveResource(kind, bytes))
        errors.raise(kError, kErrResourceLimit, {});
}

// A resource the back end did not make keeps no charge: the budget (and
// the compressed statistics of a texture of group 0 to 2) go back.
void refundUnmade(Context3DDevice& device, int32_t kind, uint64_t bytes, int32_t compressedGroup = -1,
                  int32_t format = 0)
{
    device.releaseResourceBudget(kind, bytes);
    // The same format test that guards addCompressed in the creators, so only bytes that were
    // counted are taken out. The default group of -1 is for resources that were never added to
    // these statistics.
    if (compressedGroup >= 0 && device3d::isCountedCompressed(format))
        device.releaseCompressed(compressedGroup, bytes);
}

// The charge a made texture carries until it goes, else the refund.
void chargeTexture(Context3DDevice& device, DeviceTextureBase* texture, int32_t kind, uint64_t bytes,
                   int32_t compressedGroup = -1, int32_t format = 0)
{
    // A texture that was not made raises nothing here. The charge goes back and the creator
    // carries on with a null texture.
    if (texture)
        texture->setChargedBytes(bytes);
    else
        refundUnmade(device, kind, bytes, compressedGroup, format);
}

// The checks a 2D or cube texture's size and format share.
void checkTextureFormat(const Context3DDevice& device, int32_t format, int32_t width, int32_t height,
                        Context3DScriptErrors& errors)
{
    const device3d::TextureFormatRow& row = device3d::textureFormat(format);
    // Checked only for content with the strict flag, and ahead of the profile rule. For a format
    // with 4 by 4 blocks, a 2 by 8 texture raises 3745 because one side is shorter than a block.
    if (device.compatibility().strictTextureFormats && (width < row.blockSize || height < row.blockSize))
        errors.raise(kArgument, kErrCompressedTooSmall, {});
    if (device.profile() < row.minimumProfile)
        errors.raise(kArgument, kErrFormatProfile, {});
}

// sides is a bit pattern rather than a length: the width and height ORed together, or the single
// side of a cube.
void checkStreamingLevels(int32_t streamingLevels, uint32_t sides, Context3DScriptErrors& errors)
{
    if (streamingLevels < 0)
        errors.raise(kError, kErrInvalidParameter, {});
    // Equality is refused too, so at least one mip level is always left that does not stream.
    if (streamingLevels >= device3d::mipLevelCount(sides))
        errors.raise(kArgument, kErrStreamingLevels, {});
}

// A buffer the back end made, charged, or the charge given back; one it
// could not make, or made without storage, raises 3672 once it went.
void keepBuffer(Context3DDevice& device, DeviceResource* buffer, int32_t kind, uint64_t bytes,
                Context3DScriptErrors& errors)
{
    if (!buffer) {
        refundUnmade(device, kind, bytes);
    } else {
        // The charge is set before the validity test, so a buffer without storage already carries
        // it when it is released below. That path therefore must not call refundUnmade as well.
        buffer->setBudgetCharge(kind, bytes);
        if (buffer->isValid())
            return;
        buffer->release();
    }
    errors.raise(kArgument, kErrBufferCreation, {});
}

// Turns the script's wish into what the back end is told. A format that cannot be rendered to, or
// any streaming level, switches it off silently.
bool rendersInto(int32_t format, bool optimizeForRenderToTexture, int32_t streamingLevels)
{
    return optimizeForRenderToTexture && device3d::textureFormat(format).renderable && streamingLevels == 0;
}

// The part both vertex buffer natives share. They have already refused negative values with 2004,
// which the conversions to uint64_t below rely on. An instancesPerElement of 0 marks an ordinary
// buffer.
Atom createVertexBufferOf(Context3DObject& self, int32_t numVertices, int32_t dwordsPerVertex,
                          int32_t instancesPerElement, razuvez::String* usage, Context3DScriptErrors& errors,
                          MethodEnv* env)
{
    // Tested before the zero rule, so 70000 vertices of 0 words raise 3670 and not 3671.
    if (numVertices > kLargestVertexCount || dwordsPerVertex > kLargestVertexWords)
        errors.raise(kArgument, kErrBufferTooBig, {});
    if (numVertices == 0 || dwordsPerVertex == 0)
        errors.raise(kArgument, kErrBufferZeroSize, {});
    Context3DDevice& device = self.device();
    // Widened before multiplying. 100 vertices of 8 words come to 3200 bytes; the largest buffer
    // allowed, 65535 by 64, comes to 16776960.
    const uint64_t bytes = uint64_t(numVertices) * uint64_t(dwordsPerVertex) * 4;
    reserve(device, device3d::kKindVertexBuffer, bytes, errors);
    const int32_t usageCode = context3d_enums::bufferUsage(env, usage);
    DeviceVertexBuffer* buffer =
        device.createVertexBuffer(numVertices, dwordsPerVertex, usageCode, instancesPerElement);
    // Gets the same kind and byte count that were reserved. It returns only with a valid buffer,
    // so the wrap below never sees null.
    keepBuffer(device, buffer, device3d::kKindVertexBuffer, bytes, errors);
    return wrap<Display3DResourceObject>(classes::zephyl_display3D_VertexBuffer3D, buffer, env);
}

} // namespace

Atom Context3DObject::createIndexBuffer(Context3DObject* self, int32_t indexCount, razuvez::String* usage,
                                        MethodEnv* env)
{
    self->checkNotDisposed(env);
    Context3DScriptErrors errors(env);
    if (indexCount < 0)
        errors.raise(kError, kErrInvalidParameter, {});
    if (indexCount >= kLargestIndexCount)
        errors.raise(kArgument, kErrBufferTooBig, {});
    if (indexCount == 0)
        errors.raise(kArgument, kErrBufferZeroSize, {});
    // Two bytes are charged for each index, so 300 indices cost 600 bytes. keepBuffer below has to
    // be given the same figure.
    reserve(*self->m_device, device3d::kKindIndexBuffer, uint64_t(indexCount) * 2, errors);
    const int32_t usageCode = context3d_enums::bufferUsage(env, usage);
    DeviceIndexBuffer* buffer = self->m_device->createIndexBuffer(indexCount, usageCode);
    keepBuffer(*self->m_device, buffer, device3d::kKindIndexBuffer, uint64_t(indexCount) * 2, errors);
    const Atom made = wrap<Display3DResourceObject>(classes::zephyl_display3D_IndexBuffer3D, buffer, env);
    recordCall<Context3D_createIndexBufferRecord>(self->telemetry(), ".3d.as.Context3D.createIndexBuffer", indexCount,
                                                  RecordedObject{razuvez::atomObject(made)});
    return made;
}

Atom Context3DObject::createVertexBuffer(Context3DObject* self, int32_t numVertices, int32_t dwordsPerVertex,
                                         razuvez::String* usage, MethodEnv* env)
{
    self->checkNotDisposed(env);
    Context3DScriptErrors errors(env);
    if (numVertices < 0 || dwordsPerVertex < 0)
        errors.raise(kError, kErrInvalidParameter, {});
    // The 0 stands for no instancing. The instanced native refuses 0, so the two kinds of buffer
    // cannot be confused.
    const Atom made = createVertexBufferOf(*self, numVertices, dwordsPerVertex, 0, usage, errors, env);
    recordCall<Context3D_createVertexBufferRecord>(self->telemetry(), ".3d.as.Context3D.createVertexBuffer",
                                                   numVertices, dwordsPerVertex,
                                                   RecordedObject{razuvez::atomObject(made)});
    return made;
}

Atom Context3DObject::createVertexBufferForInstances(Context3DObject* self, int32_t numVertices,
                                                     int32_t dwordsPerVertex, int32_t instancesPerElement,
                                                     razuvez::String* usage, MethodEnv* env)
{
    Context3DScriptErrors errors(env);
    // The profile is tested ahead of disposal, unlike in the other creators. On a disposed context
    // whose device has a lower profile, the script gets 3787 and not 3694.
    if (self->m_device->profile() < device3d::kStandardExtended)
        errors.raise(kError, kErrStandardExtended, {});
    self->checkNotDisposed(env);
    if (numVertices < 0 || dwordsPerVertex < 0)
        errors.raise(kError, kErrInvalidParameter, {});
    // Comes after the rule for negative sizes, so a call that breaks both raises 2004.
    if (instancesPerElement <= 0)
        errors.raise(kError, kErrInstancesPerElement, {});
    const Atom made =
        createVertexBufferOf(*self, numVertices, dwordsPerVertex, instancesPerElement, usage, errors, env);
    recordCall<Context3D_createVertexBufferForInstancesRecord>(
        self->telemetry(), ".3d.as.Context3D.createVertexBufferForInstances", numVertices, dwordsPerVertex,
        instancesPerElement, RecordedObject{razuvez::atomObject(made)});
    return made;
}

Atom Context3DObject::createProgram(Context3DObject* self, MethodEnv* env)
{
    self->checkNotDisposed(env);
    Context3DScriptErrors errors(env);
    // Programs are budgeted by number: each one costs 1 instead of a byte count.
    reserve(*self->m_device, device3d::kKindProgram, 1, errors);
    DeviceProgram* program = self->m_device->createProgram();
    // Only the charge goes back. No error is raised, and the script receives a Program3D whose
    // resource is null.
    if (!program)
        refundUnmade(*self->m_device, device3d::kKindProgram, 1);
    const Atom made = wrap<Display3DResourceObject>(classes::zephyl_display3D_Program3D, program, env);
    recordCall<Context3D_createProgramRecord>(self->telemetry(), ".3d.as.Context3D.createProgram",
                                              RecordedObject{razuvez::atomObject(made)});
    return made;
}

Atom Context3DObject::createTexture(Context3DObject* self, int32_t width, int32_t height, razuvez::String* format,
                                    bool optimizeForRenderToTexture, int32_t streamingLevels, MethodEnv* env)
{
    self->checkNotDisposed(env);
    // Parsed before any size rule, so an error from the parser comes ahead of 3681.
    const int32_t formatCode = context3d_enums::textureFormat(env, format);
    Context3DScriptErrors errors(env);
    Context3DDevice& device = *self->m_device;
    if (width <= 0 || height <= 0)
        errors.raise(kArgument, kErrTextureSizeZero, {});
    // The casts hold because both sides are known to be positive here. A side of 300 raises 3682
    // even if it is over the limit as well.
    if (!device3d::isPowerOfTwo(uint32_t(width)) || !device3d::isPowerOfTwo(uint32_t(height)))
        errors.raise(kArgument, kErrNotPowerOfTwo, {});
    // The limit comes from the device, so the error message carries it as an argument. A cube's
    // limit is a constant and its message has none.
    const int32_t limit = device.maxTextureSize();
    if (width > limit || height > limit) {
        const Decimal maximum(limit);
        errors.raise(kArgument, kErrTextureTooBig, {maximum});
    }
    checkTextureFormat(device, formatCode, width, height, errors);
    // With both sides powers of two, the OR has its highest bit where the larger side has it: 256
    // by 64 gives 320, whose top bit is 256. So the larger side sets how many levels there are.
    checkStreamingLevels(streamingLevels, uint32_t(width) | uint32_t(height), errors);
    // Placed after the last argument rule and before the charge, so a refused call does not make
    // the device finish its work.
    device.finishPendingWork();
    const uint64_t bytes = device3d::textureMemoryEstimate(uint32_t(width), uint32_t(height), formatCode, false);
    reserve(device, device3d::kKindTexture, bytes, errors);
    // Counted before the texture exists; chargeTexture takes it out again if the back end makes
    // none. Group 0 stands for 2D textures and 1 for cubes, and both calls have to name the same
    // one.
    if (device3d::isCountedCompressed(formatCode))
        device.addCompressed(0, bytes);
    DeviceTexture* texture = device.createTexture(
        width, height, formatCode, rendersInto(formatCode, optimizeForRenderToTexture, streamingLevels),
        streamingLevels);
    chargeTexture(device, texture, device3d::kKindTexture, bytes, 0, formatCode);
    // Also reached with a null texture, in which case the script gets a Texture object without a
    // resource.
    const Atom made =
        wrapTexture<Texture3DObject>(*self, classes::zephyl_display3D_textures_Texture, texture, device, env);
    recordCall<Context3D_createTextureRecord>(self->telemetry(), ".3d.as.Context3D.createTexture", width, height,
                                              formatCode, optimizeForRenderToTexture, uint32_t(streamingLevels),
                                              RecordedObject{razuvez::atomObject(made)});
    return made;
}

Atom Context3DObject::createCubeTexture(Context3DObject* self, int32_t size, razuvez::String* format,
                                        bool optimizeForRenderToTexture, int32_t streamingLevels, MethodEnv* env)
{
    self->checkNotDisposed(env);
    const int32_t formatCode = context3d_enums::textureFormat(env, format);
    Context3DScriptErrors errors(env);
    Context3DDevice& device = *self->m_device;
    if (size <= 0)
        errors.raise(kArgument, kErrTextureSizeZero, {});
    if (!device3d::isPowerOfTwo(uint32_t(size)))
        errors.raise(kArgument, kErrNotPowerOfTwo, {});
    // A fixed bound of the cube class, where a 2D texture is measured against the device's own
    // limit.
    if (size > DeviceCubeTexture::kMaximumSize)
        errors.raise(kArgument, kErrCubeTooBig, {});
    checkTextureFormat(device, formatCode, size, size, errors);
    checkStreamingLevels(streamingLevels, uint32_t(size), errors);
    device.finishPendingWork();
    // Six faces of size by size, so the cube is charged six times the estimate of one 2D texture.
    // The refund uses this total as well.
    const uint64_t bytes = 6 * device3d::textureMemoryEstimate(uint32_t(size), uint32_t(size), formatCode, false);
    reserve(device, device3d::kKindCubeTexture, bytes, errors);
    if (device3d::isCountedCompressed(formatCode))
        device.addCompressed(1, bytes);
    DeviceCubeTexture* texture = device.createCubeTexture(
        size, formatCode, rendersInto(formatCode, optimizeForRenderToTexture, streamingLevels), streamingLevels);
    // Group 1 has to match the addCompressed call above, or a failed creation would be taken out
    // of the wrong statistics.
    chargeTexture(device, texture, device3d::kKindCubeTexture, bytes, 1, formatCode);
    const Atom made =
        wrapTexture<TextureCube3DObject>(*self, classes::zephyl_display3D_textures_CubeTexture, texture, device, env);
    recordCall<Context3D_createCubeTextureRecord>(self->telemetry(), ".3d.as.Context3D.createCubeTexture", size,
                                                  formatCode, optimizeForRenderToTexture, uint32_t(streamingLevels),
                                                  RecordedObject{razuvez::atomObject(made)});
    return made;
}

Atom Context3DObject::createRectangleTexture(Context3DObject* self, int32_t width, int32_t height,
                                             razuvez::String* format, bool optimizeForRenderToTexture,
                                             MethodEnv* env)
{
    self->checkNotDisposed(env);
    const int32_t formatCode = context3d_enums::textureFormat(env, format);
    Context3DScriptErrors errors(env);
    Context3DDevice& device = *self->m_device;
    if (width <= 0 || height <= 0)
        errors.raise(kArgument, kErrTextureSizeZero, {});
    // A state of the device rather than a bad argument, hence kError. The number depends on the
    // content's version: 29 gives 3765 and 30 gives 3782.
    if (device.profile() == device3d::kBaselineConstrained)
        errors.raise(kError,
                     errors.swfVersion() < kFirstBaselineOrAboveVersion ? kErrBaselineOrExtended : kErrBaselineOrAbove,
                     {});
    const device3d::TextureFormatRow& row = device3d::textureFormat(formatCode);
    if (device.profile() < row.minimumProfile)
        errors.raise(kArgument, kErrFormatProfile, {});
    // Follows the profile rule, so a format that fails both raises 3759.
    if (!row.renderable)
        errors.raise(kArgument, kErrRectangleFormat, {});
    const int32_t limit = device.maxTextureSize();
    if (width > limit || height > limit) {
        const Decimal maximum(limit);
        errors.raise(kArgument, kErrRectangleTooBig, {maximum});
    }
    device.finishPendingWork();
    const uint64_t bytes = device3d::textureMemoryEstimate(uint32_t(width), uint32_t(height), formatCode, true);
    reserve(device, device3d::kKindRectangleTexture, bytes, errors);
    // The render request is passed on unfiltered. rendersInto would add nothing, because formats
    // that cannot be rendered to have raised above and there are no streaming levels.
    DeviceRectangleTexture* texture =
        device.createRectangleTexture(width, height, formatCode, optimizeForRenderToTexture);
    // No compressed group is given, as nothing was added to those statistics above.
    chargeTexture(device, texture, device3d::kKindRectangleTexture, bytes);
    // Uses wrapObject because only the context is set afterwards; compressionSupport is not filled
    // in from the device here.
    auto* made =
        wrapObject<TextureRectangle3DObject>(classes::zephyl_display3D_textures_RectangleTexture, texture, env);
    made->setContext3D(self);
    recordCall<Context3D_createRectangleTextureRecord>(self->telemetry(), ".3d.as.Context3D.createRectangleTexture",
                                                       width, height, formatCode, optimizeForRenderToTexture,
                                                       RecordedObject{made});
    return made->toAtom();
}

Atom Context3DObject::createVideoTexture(Context3DObject* self, MethodEnv* env)
{
    self->checkNotDisposed(env);
    Context3DScriptErrors errors(env);
    // One unit per texture, as for programs: no size is known when a video texture is created.
    reserve(*self->m_device, device3d::kKindVideoTexture, 1, errors);
    DeviceVideoTexture* texture = self->m_device->createVideoTexture();
    chargeTexture(*self->m_device, texture, device3d::kKindVideoTexture, 1);
    razuvez::VmObject* classObject =
        PlayerToplevel::from(env->toplevel())->apiClass(classes::zephyl_display3D_textures_VideoTexture);
    Atom argv[1] = {classObject->toAtom()};
    auto* made = static_cast<TextureVideo3DObject*>(razuvez::atomObject(classObject->construct(0, argv)));
    // Takes the place of holder.adopt and setContext3D in the other creators. The texture is null
    // here if the back end made none.
    made->bindDeviceTexture(*self, texture, env);
    return made->toAtom();
}

// ---- Render targets and samplers -------------------------------------------------------

void Context3DObject::setRenderToTextureInternal(Context3DObject* self, TextureBaseObject* texture,
                                                 int32_t targetKind, bool enableDepthAndStencil, int32_t antiAlias,
                                                 int32_t surfaceSelector, int32_t outputIndex, MethodEnv* env)
{
    Context3DScriptErrors errors(env);
    // The request is capped, not refused: 16 becomes 8, while a negative value or content below
    // version 36 gives 0.
    int32_t samples = std::min(antiAlias, 8);
    if (samples < 0 || Context3DScriptErrors::swfVersionCeiling() < kFirstMultisampledTargetVersion)
        samples = 0;
    DeviceTextureBase* deviceTexture = nullptr;
    if (texture) {
        // Each rule applies to its own kind only, and none of them runs without a texture. The
        // selector is then passed on as it came.
        if (targetKind == 1 && surfaceSelector != 0)
            errors.raise(kArgument, kErrSurface2D, {});
        if (targetKind == 2 && (surfaceSelector < 0 || surfaceSelector > 5))
            errors.raise(kArgument, kErrSurfaceCube, {});
        if (targetKind == 3 && surfaceSelector != 0)
            errors.raise(kArgument, kErrSurfaceRectangle, {});
        // An unknown kind with a texture returns without an error and leaves the render target as
        // it was. The output index is not checked in that case.
        if (targetKind < 1 || targetKind > 3)
            return;
        deviceTexture = static_cast<DeviceTextureBase*>(texture->holder.resource());
    }
    if (outputIndex < 0 || outputIndex > 3)
        errors.raise(kArgument, kErrOutputIndex, {});
    // Output 0 works on every profile; outputs 1 to 3 need at least the standard one. The range
    // rule above comes first, so index 4 raises 3770 on any profile.
    if (outputIndex > 0 && self->m_device->profile() < device3d::kStandard)
        errors.raise(kError,
                     errors.swfVersion() <= kLastOldProfileErrorVersion ? kErrStandardProfileOld : kErrStandardProfile,
                     {});
    self->m_device->setRenderTarget(deviceTexture, enableDepthAndStencil, surfaceSelector, samples, outputIndex);
    // Records the samples and selector that the device was given, not the antiAlias value the
    // script asked for.
    recordCall<Context3D_setRenderToTextureRecord>(self->telemetry(), ".3d.as.Context3D.setRenderToTexture",
                                                   RecordedObject{texture}, enableDepthAndStencil,
                                                   uint32_t(surfaceSelector), uint32_t(samples), uint32_t(outputIndex));
}

Atom Context3DObject::setTextureAt(razuvez::VmObject* self, int32_t sampler, razuvez::VmObject* texture,
                                   MethodEnv* env)
{
    auto* context = static_cast<Context3DObject*>(self);
    if (!texture) {
        setTextureInternal(context, sampler, nullptr, env);
        return razuvez::undefinedAtom;
    }
    // The first texture class the object is of picks the native; all of
    // them bind the texture the same way.
    static constexpr uint32_t kTextureClasses[] = {
        classes::zephyl_display3D_textures_Texture, classes::zephyl_display3D_textures_CubeTexture,
        classes::zephyl_display3D_textures_RectangleTexture, classes::zephyl_display3D_textures_VideoTexture};
    // Stops at the first match so that the texture is bound once. An object of none of these
    // classes changes nothing and raises nothing, where setRenderToTexture would throw.
    for (uint32_t classId : kTextureClasses) {
        if (isApiInstance(texture->toAtom(), classId, env->toplevel())) {
            setTextureInternal(context, sampler, static_cast<TextureBaseObject*>(texture), env);
            break;
        }
    }
    return razuvez::undefinedAtom;
}

Atom Context3DObject::setRenderToTexture(razuvez::VmObject* self, razuvez::VmObject* texture,
                                         bool enableDepthAndStencil, int32_t antiAlias, int32_t surfaceSelector,
                                         int32_t outputIndex, MethodEnv* env)
{
    // The position plus one is the targetKind. VideoTexture is not in the list, so a video texture
    // cannot be a render target and ends in the error below.
    static constexpr uint32_t kTargetClasses[] = {classes::zephyl_display3D_textures_Texture,
                                                  classes::zephyl_display3D_textures_CubeTexture,
                                                  classes::zephyl_display3D_textures_RectangleTexture};
    int32_t targetKind = 0;
    if (texture) {
        // The test on targetKind ends the loop at the first match: a CubeTexture fails at kind 1,
        // matches kTargetClasses[1] at kind 2, and kind 3 is not tried.
        for (int32_t kind = 1; kind <= 3 && targetKind == 0; ++kind) {
            if (isApiInstance(texture->toAtom(), kTargetClasses[kind - 1], env->toplevel()))
                targetKind = kind;
        }
        // Thrown as a ready-made message with id 0 instead of through Context3DScriptErrors. It
        // comes before the native's checks, so a wrong class is reported ahead of a bad selector
        // or output index.
        if (targetKind == 0) {
            razuvez::CompiledFrame frame(env);
            const Atom errorClass = env->toplevel()->builtinClass(razuvez::Toplevel::kArgumentErrorClass)->toAtom();
            razuvez::String* message = frame.core()->internCString(
                "texture argument not derived from TextureBase (can be Texture, CubeTexture, or if supported, "
                "RectangleTexture)");
            frame.throwValue(frame.construct(errorClass, message->toAtom(), razuvez::intAtom(0)));
        }
    }
    // The cast of the texture holds because it is either null or has matched one of the three
    // classes.
    setRenderToTextureInternal(static_cast<Context3DObject*>(self), static_cast<TextureBaseObject*>(texture),
                               targetKind, enableDepthAndStencil, antiAlias, surfaceSelector, outputIndex, env);
    return razuvez::undefinedAtom;
}

} // namespace coreplayer::api
