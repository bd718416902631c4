#pragma once

// The native object of a script CubeTexture: six square faces with mip
// levels, filled side by side from a BitmapData or raw pixels in a
// ByteArray, or whole from an ATF cube container, and disposed. The checks are a Texture's, with the side
// (0 to 5) checked before the level.

#include <cstdint>

#include "api/display3D/AsyncTextureWork.h"
#include "api/display3D/Display3DResourceObjects.h"

namespace razuvez {
class ByteArrayObject;
}

namespace coreplayer {
class DeviceCubeTexture;
}

namespace coreplayer::api {

class BitmapDataObject;

class TextureCube3DObject final : public TextureBaseObject {
public:
    using TextureBaseObject::TextureBaseObject;
    ~TextureCube3DObject() override;

    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);

    static void uploadFromBitmapData(TextureCube3DObject* self, BitmapDataObject* source, uint32_t side,
                                     uint32_t miplevel, razuvez::MethodEnv* env);
    static void uploadFromByteArray(TextureCube3DObject* self, razuvez::ByteArrayObject* data, uint32_t offset,
                                    uint32_t side, uint32_t miplevel, razuvez::MethodEnv* env);
    // An ATF container from the offset, decoded for the device's family;
    // asynchronous: decoded on the upload thread, its levels uploaded at
    // the next tick.
    static void uploadCompressedTextureFromByteArray(TextureCube3DObject* self, razuvez::ByteArrayObject* data,
                                                     uint32_t offset, bool async, razuvez::MethodEnv* env);
    void dispose(razuvez::MethodEnv* env) override;

    // The device's compressed families, as the texture was made.
    uint8_t compressionSupport = 0;
    // The decode thread and the upload state, in the cube's states.
    AsyncTextureWork async{*this, true};

private:
    DeviceCubeTexture* deviceTexture() const;
    // The checks after the null and disposed ones; refusesPixels tells the
    // format check whether this call's pixels are refused.
    Context3DDevice& checkUpload(bool refusesPixels, uint32_t side, uint32_t miplevel, razuvez::MethodEnv* env);
};

} // namespace coreplayer::api
