/*
 * Implements rectangle texture uploads by checking arguments in a fixed order and passing the
 * pixels to the shared upload helpers as level 0, face 0. The immediate uploads settle the
 * asynchronous work first and then upload on the calling thread, logging a refusal instead of
 * raising it. The asynchronous ones make their checks here and leave the rest to the texture's
 * AsyncTextureWork. In all four, a null source is reported before a texture with no device
 * resource makes the call return silently.
 */
#include "api/display3D/TextureRectangle3DObject.h"

#include "api/display3D/TextureUploads.h"
#include "api/library/ApiScriptSupport.h"
#include "player/core/telemetry/TelemetryNestedRecords.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/gpu/device3d/Context3DDevice.h"
#include "player/gpu/device3d/DeviceRectangleTexture.h"
#include "vm/builtins/bytes/ByteArrayObject.h"
#include "vm/core/MethodEnv.h"

namespace coreplayer::api {

using razuvez::MethodEnv;
using namespace texture_uploads;

razuvez::VmObject* TextureRectangle3DObject::createInstance(razuvez::ClassClosure* classObject)
{
    return newNative<TextureRectangle3DObject>(classObject);
}

TextureRectangle3DObject::~TextureRectangle3DObject()
{
    // The same record that dispose writes, with true as the last argument where dispose passes
    // false.
    holder.recordDispose<RectangleTexture3D_disposeRecord>(".3d.as.RectangleTexture.dispose", this, true);
}

DeviceRectangleTexture* TextureRectangle3DObject::deviceTexture() const
{
    return static_cast<DeviceRectangleTexture*>(holder.resource());
}

void TextureRectangle3DObject::uploadFromBitmapData(TextureRectangle3DObject* self, BitmapDataObject* source,
                                                    MethodEnv* env)
{
    PlayerToplevel::from(env->toplevel())->checkNotNull(source, "source");
    DeviceRectangleTexture* texture = self->deviceTexture();
    if (!texture)
        return;
    // Settled before the device is asked for, so no earlier asynchronous upload is still working
    // on this texture when the new pixels go in.
    self->async.settle();
    Context3DDevice& device = self->holder.liveDevice(env);
    if (!uploadBitmap(device, *self, source, 0, 0, env))
        logRefusedUpload("RectangleTexture.uploadFromBitmapData", env);
}

void TextureRectangle3DObject::uploadFromByteArray(TextureRectangle3DObject* self, razuvez::ByteArrayObject* data,
                                                   uint32_t offset, MethodEnv* env)
{
    PlayerToplevel::from(env->toplevel())->checkNotNull(data, "data");
    DeviceRectangleTexture* texture = self->deviceTexture();
    // A byte array upload to a texture without its resource returns before the range check, so a
    // bad offset raises nothing then.
    if (!texture)
        return;
    // The size is checked before the device is.
    checkByteRange(data->byteArray(), offset, texture->format(), texture->width(), texture->height(), env);
    self->async.settle();
    Context3DDevice& device = self->holder.liveDevice(env);
    if (!uploadBytes(device, *self, data->byteArray(), offset, texture->format(), texture->width(),
                     texture->height(), 0, 0, env))
        logRefusedUpload("RectangleTexture.uploadFromByteArray", env);
}

void TextureRectangle3DObject::uploadFromBitmapDataAsync(TextureRectangle3DObject* self, BitmapDataObject* source,
                                                         MethodEnv* env)
{
    PlayerToplevel::from(env->toplevel())->checkNotNull(source, "source");
    DeviceRectangleTexture* texture = self->deviceTexture();
    if (!texture)
        return;
    // Called for its check alone; the device it returns is not used here.
    self->holder.liveDevice(env);
    self->async.uploadBitmap(*texture, source, false, env);
}

void TextureRectangle3DObject::uploadFromByteArrayAsync(TextureRectangle3DObject* self,
                                                        razuvez::ByteArrayObject* data, uint32_t offset,
                                                        MethodEnv* env)
{
    PlayerToplevel::from(env->toplevel())->checkNotNull(data, "data");
    DeviceRectangleTexture* texture = self->deviceTexture();
    if (!texture)
        return;
    // Checked at the call, so a short array raises here and not at a later tick. A 100 by 50
    // texture at 4 bytes a pixel needs 20000 bytes: an array of 20010 with offset 16 leaves 19994
    // and raises.
    checkByteRange(data->byteArray(), offset, texture->format(), texture->width(), texture->height(), env);
    self->holder.liveDevice(env);
    self->async.uploadBytes(*texture, data->byteArray(), offset, texture->format(), texture->width(),
                            texture->height(), false, env);
}

void TextureRectangle3DObject::dispose(MethodEnv*)
{
    // Settled even before the resource is looked at: a worker may still be uploading into the
    // texture that is released below.
    async.settle();
    if (!deviceTexture())
        return;
    // Recorded while the holder still has its resource; the release follows, and the asynchronous
    // work is told last.
    holder.recordDispose<RectangleTexture3D_disposeRecord>(".3d.as.RectangleTexture.dispose", this, false);
    holder.release();
    async.textureDisposed();
}

} // namespace coreplayer::api
