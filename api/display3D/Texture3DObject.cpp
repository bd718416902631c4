/*
 * Fills a 2D device texture from bitmaps, raw bytes or compressed containers, at once or through
 * the asynchronous work object. The pixel uploads share checkUpload(), which settles earlier
 * asynchronous work before it checks the target and the level; byte uploads then take their
 * expected layout from byteLevel(). Immediate pixel uploads pass their outcome to reportUpload(),
 * while asynchronous ones hand the texture and source to the work object. Dispose settles that
 * work too, before it releases the texture.
 */
#include "api/display3D/Texture3DObject.h"

#include <algorithm>

#include "api/display3D/TextureUploads.h"
#include "api/library/ApiScriptSupport.h"
#include "player/core/telemetry/TelemetryNestedRecords.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/gpu/device3d/Context3DDevice.h"
#include "player/gpu/device3d/DeviceTexture.h"
#include "player/gpu/device3d/DeviceTextureFormats.h"
#include "vm/builtins/bytes/ByteArrayObject.h"
#include "vm/core/MethodEnv.h"

namespace coreplayer::api {

using razuvez::MethodEnv;
using namespace texture_uploads;

razuvez::VmObject* Texture3DObject::createInstance(razuvez::ClassClosure* classObject)
{
    return newNative<Texture3DObject>(classObject);
}

Texture3DObject::~Texture3DObject()
{
    holder.recordDispose<Texture3D_disposeRecord>(".3d.as.Texture.dispose", this, true);
}

DeviceTexture* Texture3DObject::deviceTexture() const
{
    return static_cast<DeviceTexture*>(holder.resource());
}

// The texture is dereferenced without a test, so callers must have returned already when
// deviceTexture() is null.
Context3DDevice& Texture3DObject::checkUpload(uint32_t miplevel, MethodEnv* env)
{
    DeviceTexture& texture = *deviceTexture();
    // Earlier asynchronous work is settled before the checks, so a new upload does not run beside
    // an old one on the same texture.
    async.settle();
    Context3DDevice& device = checkUploadTarget(texture, takesUncompressedPixels(texture.storageFormat()), env);
    checkMipLevel(device, miplevel, device3d::mipLevelCount(uint32_t(texture.width()), uint32_t(texture.height())),
                  env);
    return device;
}

// Sizes are halved per level and held at 1, so a long, thin texture keeps a valid short side: 256
// by 64 at level 7 shifts to 2 by 0 and is returned as 2 by 1. The texture must exist, as it is
// dereferenced untested.
void Texture3DObject::byteLevel(uint32_t miplevel, int32_t& format, int32_t& width, int32_t& height) const
{
    const DeviceTexture& texture = *deviceTexture();
    // Block formats take bgra pixels, which the device compresses.
    format = takesUncompressedPixels(texture.format()) ? int32_t(device3d::kBgra) : texture.format();
    width = std::max(texture.width() >> miplevel, 1);
    height = std::max(texture.height() >> miplevel, 1);
}

void Texture3DObject::uploadFromBitmapData(Texture3DObject* self, BitmapDataObject* source, uint32_t miplevel,
                                           MethodEnv* env)
{
    PlayerToplevel::from(env->toplevel())->checkNotNull(source, "source");
    if (!self->deviceTexture())
        return;
    Context3DDevice& device = self->checkUpload(miplevel, env);
    // The 0 before env is the face, where the cube texture passes its side; a 2D texture has just
    // the one.
    const bool uploaded = uploadBitmap(device, *self, source, int32_t(miplevel), 0, env);
    reportUpload(device, uploaded, "Texture.uploadFromBitmapData", env);
}

void Texture3DObject::uploadFromByteArray(Texture3DObject* self, razuvez::ByteArrayObject* data, uint32_t offset,
                                          uint32_t miplevel, MethodEnv* env)
{
    PlayerToplevel::from(env->toplevel())->checkNotNull(data, "data");
    DeviceTexture* texture = self->deviceTexture();
    if (!texture)
        return;
    Context3DDevice& device = self->checkUpload(miplevel, env);
    int32_t format = 0;
    int32_t width = 0;
    int32_t height = 0;
    // This follows checkUpload(), so the level has been through its check before it is used as a
    // shift.
    self->byteLevel(miplevel, format, width, height);
    const bool uploaded =
        uploadBytes(device, *self, data->byteArray(), offset, format, width, height, int32_t(miplevel), 0, env);
    reportUpload(device, uploaded, "Texture.uploadFromByteArray", env);
}

void Texture3DObject::uploadFromBitmapDataAsync(Texture3DObject* self, BitmapDataObject* source, uint32_t miplevel,
                                                MethodEnv* env)
{
    AsyncTextureWork::checkLevelZero(miplevel, env);
    PlayerToplevel::from(env->toplevel())->checkNotNull(source, "source");
    DeviceTexture* texture = self->deviceTexture();
    if (!texture)
        return;
    // The level is passed as a plain 0 because checkLevelZero has already dealt with any other
    // value.
    const Context3DDevice& device = self->checkUpload(0, env);
    // The work object gets the compatibility setting as a value read now, next to the texture and
    // the source.
    self->async.uploadBitmap(*texture, source, device.compatibility().strictTextureFormats, env);
}

void Texture3DObject::uploadFromByteArrayAsync(Texture3DObject* self, razuvez::ByteArrayObject* data,
                                               uint32_t offset, uint32_t miplevel, MethodEnv* env)
{
    AsyncTextureWork::checkLevelZero(miplevel, env);
    PlayerToplevel::from(env->toplevel())->checkNotNull(data, "data");
    DeviceTexture* texture = self->deviceTexture();
    if (!texture)
        return;
    const Context3DDevice& device = self->checkUpload(0, env);
    int32_t format = 0;
    int32_t width = 0;
    int32_t height = 0;
    // Level 0 shifts nothing, so the expected size is that of the whole texture.
    self->byteLevel(0, format, width, height);
    self->async.uploadBytes(*texture, data->byteArray(), offset, format, width, height,
                            device.compatibility().strictTextureFormats, env);
}

void Texture3DObject::uploadCompressedTextureFromByteArray(Texture3DObject* self, razuvez::ByteArrayObject* data,
                                                            uint32_t offset, bool async, MethodEnv* env)
{
    PlayerToplevel::from(env->toplevel())->checkNotNull(data, "data");
    // checkUpload() is not used on this path: there is no single level to check, and the work
    // object goes to uploadContainer together with the compressed families the texture was made
    // with. A disposed texture skips the call, but null data has raised by then.
    if (DeviceTexture* texture = self->deviceTexture())
        uploadContainer(*self, *texture, self->async, self->compressionSupport, data->byteArray(), offset, async, env);
}

void Texture3DObject::dispose(MethodEnv*)
{
    // Settling comes first, before the texture is even looked for, so the upload thread is stopped
    // by the time the texture is released. It happens on a repeated dispose as well.
    async.settle();
    if (!deviceTexture())
        return;
    holder.recordDispose<Texture3D_disposeRecord>(".3d.as.Texture.dispose", this, false);
    holder.release();
    // Told after the release, so that decoded levels still waiting for their tick are not uploaded
    // to a texture that has gone.
    async.textureDisposed();
}

} // namespace coreplayer::api
