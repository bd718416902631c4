#pragma once

// The native object of a script Texture: a 2D texture with mip levels,
// filled from a BitmapData or from raw pixels in a ByteArray, level by
// level, or whole from an ATF container, and disposed. Each pixel upload
// checks in a fixed order: null source, disposed texture (quietly nothing),
// format, context gone, level.

#include <atomic>
#include <cstdint>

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
    // An ATF container from the offset, decoded for the device's family.
    static void uploadCompressedTextureFromByteArray(Texture3DObject* self, razuvez::ByteArrayObject* data, uint32_t offset,
                                                     razuvez::MethodEnv* env);
    void dispose(razuvez::MethodEnv* env) override;

    // The device's compressed families, as the texture was made.
    uint8_t compressionSupport = 0;
    // How the last compressed upload ended (1 uploaded, 2 and up failed);
    // 0 before any.
    std::atomic<int32_t> uploadState{0};

private:
    DeviceTexture* deviceTexture() const;
    // The checks after the null and disposed ones; the device on success.
    Context3DDevice& checkUpload(uint32_t miplevel, razuvez::MethodEnv* env) const;
};

} // namespace coreplayer::api
