#pragma once

// The native object of a script VertexBuffer3D: the uploads of vertices
// from a Vector.<Number> (stored as 32-bit floats) or a byte array (the
// buffer's words per vertex, four bytes each) into its device buffer, and
// dispose. Every size or range problem is RangeError 3669.

#include <cstdint>

#include "api/display3D/Display3DResourceObjects.h"

namespace razuvez {
class ByteArrayObject;
class DoubleVectorObject;
}

namespace coreplayer {
class DeviceVertexBuffer;
}

namespace coreplayer::api {

class VertexBuffer3DObject final : public Display3DResourceObject {
public:
    using Display3DResourceObject::Display3DResourceObject;
    ~VertexBuffer3DObject() override;

    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);

    static void uploadFromVector(VertexBuffer3DObject* self, razuvez::DoubleVectorObject* data, int32_t startVertex,
                                 int32_t numVertices, razuvez::MethodEnv* env);
    static void uploadFromByteArray(VertexBuffer3DObject* self, razuvez::ByteArrayObject* data, int32_t byteOffset,
                                    int32_t startVertex, int32_t numVertices, razuvez::MethodEnv* env);
    static void dispose(VertexBuffer3DObject* self, razuvez::MethodEnv* env);

private:
    DeviceVertexBuffer* buffer() const;
};

} // namespace coreplayer::api
