#pragma once

// The native object of a script IndexBuffer3D: the uploads of 16-bit
// indices from a Vector.<uint> or a byte array into its device buffer, and
// dispose. Every size or range problem is RangeError 3669; a rejected
// upload changes neither the contents nor the ranges still missing.

#include <cstdint>

#include "api/display3D/Display3DResourceObjects.h"

namespace razuvez {
class ByteArrayObject;
class UIntVectorObject;
}

namespace coreplayer {
class DeviceIndexBuffer;
}

namespace coreplayer::api {

class IndexBuffer3DObject final : public Display3DResourceObject {
public:
    using Display3DResourceObject::Display3DResourceObject;
    ~IndexBuffer3DObject() override;

    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);

    static void uploadFromVector(IndexBuffer3DObject* self, razuvez::UIntVectorObject* data, int32_t startOffset,
                                 int32_t count, razuvez::MethodEnv* env);
    static void uploadFromByteArray(IndexBuffer3DObject* self, razuvez::ByteArrayObject* data, int32_t byteOffset,
                                    int32_t startOffset, int32_t count, razuvez::MethodEnv* env);
    static void dispose(IndexBuffer3DObject* self, razuvez::MethodEnv* env);

private:
    DeviceIndexBuffer* buffer() const;
};

} // namespace coreplayer::api
