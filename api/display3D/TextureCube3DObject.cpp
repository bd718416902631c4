/*
 * Fills the faces of a cube texture, one face and level at a time from a bitmap or bytes, or as a
 * whole from a compressed container. The two pixel uploads each work out whether the storage
 * format refuses their kind of source and pass the answer to checkUpload(), which settles
 * asynchronous work and then checks the target, the side and the level. Only the container path
 * can run asynchronously, so it is the one that hands over the work object. Dispose stops that
 * work before letting the texture go.
 */
#include "api/display3D/TextureCube3DObject.h"

#include "api/display3D/Context3DScriptErrors.h"
#include "api/display3D/TextureUploads.h"
#include "api/library/ApiScriptSupport.h"
#include "player/core/telemetry/TelemetryNestedRecords.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/gpu/device3d/Context3DDevice.h"
#include "player/gpu/device3d/DeviceCubeTexture.h"
#include "player/gpu/device3d/DeviceTextureFormats.h"
#include "vm/builtins/bytes/ByteArrayObject.h"
#include "vm/core/MethodEnv.h"

namespace coreplayer::api {

using razuvez::MethodEnv;
using namespace texture_uploads;

namespace {

constexpr int32_t kErrCubeSide = 3673;

} // namespace

razuvez::VmObject* TextureCube3DObject::createInstance(razuvez::ClassClosure* classObject)
{
    return newNative<TextureCube3DObject>(classObject);
}

TextureCube3DObject::~TextureCube3DObject()
{
    holder.recordDispose<CubeTexture3D_disposeRecord>(".3d.as.CubeTexture.dispose", this, true);
}

DeviceCubeTexture* TextureCube3DObject::deviceTexture() const
{
    return static_cast<DeviceCubeTexture*>(holder.resource());
}

// Callers must have found a texture first, since it is dereferenced untested. They supply
// refusesPixels because bitmaps and bytes are refused for different sets of formats.
Context3DDevice& TextureCube3DObject::checkUpload(bool refusesPixels, uint32_t side, uint32_t miplevel,
                                                  MethodEnv* env)
{
    DeviceCubeTexture& texture = *deviceTexture();
    async.settle();
    Context3DDevice& device = checkUploadTarget(texture, refusesPixels, env);
    // Sides count from 0, so a side equal to kFaces is the first one refused. This stands before
    // the level check: when both are wrong, the script gets 3673.
    if (side >= uint32_t(DeviceCubeTexture::kFaces))
        Context3DScriptErrors(env).raise(Context3DErrorSink::kArgumentError, kErrCubeSide, {});
    // Faces are square, so one edge length is enough to count the levels.
    checkMipLevel(device, miplevel, device3d::mipLevelCount(uint32_t(texture.size())), env);
    return device;
}

void TextureCube3DObject::uploadFromBitmapData(TextureCube3DObject* self, BitmapDataObject* source, uint32_t side,
                                               uint32_t miplevel, MethodEnv* env)
{
    PlayerToplevel::from(env->toplevel())->checkNotNull(source, "source");
    DeviceCubeTexture* texture = self->deviceTexture();
    if (!texture)
        return;
    // Of the block formats only the two plain ones refuse a bitmap here.
    const int32_t format = texture->storageFormat();
    // Decided here rather than in checkUpload(), because the byte upload refuses by
    // takesUncompressedPixels() instead of by these two formats.
    const bool refuses = format == device3d::kCompressed || format == device3d::kCompressedAlpha;
    Context3DDevice& device = self->checkUpload(refuses, side, miplevel, env);
    const bool uploaded = uploadBitmap(device, *self, source, int32_t(miplevel), int32_t(side), env);
    reportUpload(device, uploaded, "CubeTexture.uploadFromBitmapData", env);
}

void TextureCube3DObject::uploadFromByteArray(TextureCube3DObject* self, razuvez::ByteArrayObject* data,
                                              uint32_t offset, uint32_t side, uint32_t miplevel, MethodEnv* env)
{
    PlayerToplevel::from(env->toplevel())->checkNotNull(data, "data");
    DeviceCubeTexture* texture = self->deviceTexture();
    if (!texture)
        return;
    Context3DDevice& device =
        self->checkUpload(takesUncompressedPixels(texture->storageFormat()), side, miplevel, env);
    // The refusal above goes by storageFormat(), but the layout expected of the bytes goes by
    // format(); a format that takes uncompressed pixels is read as bgra.
    const int32_t format = takesUncompressedPixels(texture->format()) ? int32_t(device3d::kBgra) : texture->format();
    // The side is not raised to 1: past the last level it is 0 and needs no bytes.
    const int32_t size = texture->size() >> miplevel;
    // The one size serves as width and height: a cube of edge 64 at level 2 gives 16 by 16, at
    // level 6 gives 1 by 1, and at level 7 gives 0 by 0.
    const bool uploaded = uploadBytes(device, *self, data->byteArray(), offset, format, size, size,
                                      int32_t(miplevel), int32_t(side), env);
    reportUpload(device, uploaded, "CubeTexture.uploadFromByteArray", env);
}

void TextureCube3DObject::uploadCompressedTextureFromByteArray(TextureCube3DObject* self,
                                                                razuvez::ByteArrayObject* data, uint32_t offset,
                                                                bool async, MethodEnv* env)
{
    PlayerToplevel::from(env->toplevel())->checkNotNull(data, "data");
    // Side and level are not parameters here, so checkUpload() is left out and uploadContainer
    // receives the work object and the compressed families directly.
    if (DeviceCubeTexture* texture = self->deviceTexture())
        uploadContainer(*self, *texture, self->async, self->compressionSupport, data->byteArray(), offset, async, env);
}

void TextureCube3DObject::dispose(MethodEnv*)
{
    // Runs even when the texture is already gone, and has to precede the release so that no upload
    // thread is still at work on the faces.
    async.settle();
    if (!deviceTexture())
        return;
    // Recorded before the release, while the object still holds its texture; false marks a dispose
    // by request, where the destructor passes true.
    holder.recordDispose<CubeTexture3D_disposeRecord>(".3d.as.CubeTexture.dispose", this, false);
    holder.release();
    // Decoded faces waiting for a texture that went report 3677, as a 2D
    // texture's do, instead of being uploaded into nothing.
    async.textureDisposed();
}

} // namespace coreplayer::api
