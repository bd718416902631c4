#include "api/display3D/Texture3DObject.h"

#include <algorithm>

#include "api/display3D/AtfTextureUpload.h"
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

Context3DDevice& Texture3DObject::checkUpload(uint32_t miplevel, MethodEnv* env) const
{
    DeviceTexture& texture = *deviceTexture();
    Context3DDevice& device = checkUploadTarget(texture, takesUncompressedPixels(texture.storageFormat()), env);
    checkMipLevel(device, miplevel, device3d::mipLevelCount(uint32_t(texture.width()), uint32_t(texture.height())),
                  env);
    return device;
}

void Texture3DObject::uploadFromBitmapData(Texture3DObject* self, BitmapDataObject* source, uint32_t miplevel,
                                           MethodEnv* env)
{
    PlayerToplevel::from(env->toplevel())->checkNotNull(source, "source");
    if (!self->deviceTexture())
        return;
    Context3DDevice& device = self->checkUpload(miplevel, env);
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
    // Block formats take bgra pixels, which the device compresses.
    const int32_t format = takesUncompressedPixels(texture->format()) ? int32_t(device3d::kBgra) : texture->format();
    const int32_t width = std::max(texture->width() >> miplevel, 1);
    const int32_t height = std::max(texture->height() >> miplevel, 1);
    const bool uploaded =
        uploadBytes(device, *self, data->byteArray(), offset, format, width, height, int32_t(miplevel), 0, env);
    reportUpload(device, uploaded, "Texture.uploadFromByteArray", env);
}

void Texture3DObject::uploadCompressedTextureFromByteArray(Texture3DObject* self, razuvez::ByteArrayObject* data,
                                                            uint32_t offset, MethodEnv* env)
{
    PlayerToplevel::from(env->toplevel())->checkNotNull(data, "data");
    DeviceTexture* texture = self->deviceTexture();
    if (!texture)
        return;
    Context3DDevice& device = self->holder.liveDevice(env);
    atf_upload::uploadFromArray(device, *texture, self->compressionSupport, data->byteArray(), offset,
                                self->uploadState, env);
}

void Texture3DObject::dispose(MethodEnv*)
{
    if (!deviceTexture())
        return;
    holder.recordDispose<Texture3D_disposeRecord>(".3d.as.Texture.dispose", this, false);
    holder.release();
}

} // namespace coreplayer::api
