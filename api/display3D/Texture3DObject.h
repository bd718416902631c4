#pragma once

// The native object of a script Texture: a 2D texture with mip levels,
// filled from a BitmapData or from raw pixels in a ByteArray, level by
// level, or whole from an ATF container, and disposed. Each pixel upload
// checks in a fixed order: null source, disposed texture (quietly nothing),
// format, context gone, level. The asynchronous uploads take level 0 only,
// checked before anything else, and report at a later tick.

#include <cstdint>

#include "api/display3D/AsyncTextureWork.h"
#include "api/display3D/Display3DResourceObjects.h"

namespace razuvez {
class ByteArrayObject;
}

namespace coreplayer {
class DeviceTexture;
}

namespace coreplayer::api {

class BitmapDataObject;

class Texture3DObject final : public TextureBaseObject {
public:
    using TextureBaseObject::TextureBaseObject;
    ~Texture3DObject() override;

    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);

    static void uploadFromBitmapData(Texture3DObject* self, BitmapDataObject* source, uint32_t miplevel,
                                     razuvez::MethodEnv* env);
    static void uploadFromByteArray(Texture3DObject* self, razuvez::ByteArrayObject* data, uint32_t offset,
                                    uint32_t miplevel, razuvez::MethodEnv* env);
    // An ATF container from the offset, decoded for the device's family;
    // asynchronous: decoded on the upload thread, its levels uploaded at
    // the next tick.
    static void uploadCompressedTextureFromByteArray(Texture3DObject* self, razuvez::ByteArrayObject* data,
                                                     uint32_t offset, bool async, razuvez::MethodEnv* env);
    static void uploadFromBitmapDataAsync(Texture3DObject* self, BitmapDataObject* source, uint32_t miplevel,
                                          razuvez::MethodEnv* env);
    static void uploadFromByteArrayAsync(Texture3DObject* self, razuvez::ByteArrayObject* data, uint32_t offset,
                                         uint32_t miplevel, razuvez::MethodEnv* env);
    void dispose(razuvez::MethodEnv* env) override;

    // The device's compressed families, as the texture was made.
    uint8_t compressionSupport = 0;
    // The upload thread and the upload state (1 uploaded, 2 and up failed,
    // 0 in flight or before any upload).
    AsyncTextureWork async{*this, false};

private:
    DeviceTexture* deviceTexture() const;
    // The checks after the null and disposed ones, the upload thread
    // stopped; the device on success.
    Context3DDevice& checkUpload(uint32_t miplevel, razuvez::MethodEnv* env);
    // The level's format and size for a byte upload.
    void byteLevel(uint32_t miplevel, int32_t& format, int32_t& width, int32_t& height) const;
};

} // namespace coreplayer::api
