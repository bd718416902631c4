#pragma once

// The native object of a script RectangleTexture: one level of any width
// and height, filled from a BitmapData or raw pixels in a ByteArray, and
// disposed. Fewer checks than a Texture's: no levels, no block formats, no
// compatibility switches; a pixel upload the device refuses still returns
// normally, as content expects. The asynchronous uploads report at a later
// tick.

#include <cstdint>

#include "api/display3D/AsyncTextureWork.h"
#include "api/display3D/Display3DResourceObjects.h"

namespace razuvez {
class ByteArrayObject;
}

namespace coreplayer {
class DeviceRectangleTexture;
}

namespace coreplayer::api {

class BitmapDataObject;

class TextureRectangle3DObject final : public TextureBaseObject {
public:
    using TextureBaseObject::TextureBaseObject;
    ~TextureRectangle3DObject() override;

    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);

    static void uploadFromBitmapData(TextureRectangle3DObject* self, BitmapDataObject* source,
                                     razuvez::MethodEnv* env);
    static void uploadFromByteArray(TextureRectangle3DObject* self, razuvez::ByteArrayObject* data, uint32_t offset,
                                    razuvez::MethodEnv* env);
    static void uploadFromBitmapDataAsync(TextureRectangle3DObject* self, BitmapDataObject* source,
                                          razuvez::MethodEnv* env);
    static void uploadFromByteArrayAsync(TextureRectangle3DObject* self, razuvez::ByteArrayObject* data,
                                         uint32_t offset, razuvez::MethodEnv* env);
    void dispose(razuvez::MethodEnv* env) override;

    // The upload thread and the upload state.
    AsyncTextureWork async{*this, false};

private:
    DeviceRectangleTexture* deviceTexture() const;
};

} // namespace coreplayer::api
