#pragma once

// The native object of a script Program3D: the upload of a vertex and a
// fragment program in their byte-code form, which the device checks,
// translates and links (its errors reach the script), and dispose.

#include "api/display3D/Display3DResourceObjects.h"

namespace razuvez {
class ByteArrayObject;
}

namespace coreplayer {
class DeviceProgram;
}

namespace coreplayer::api {

class Program3DObject final : public Display3DResourceObject {
public:
    using Display3DResourceObject::Display3DResourceObject;
    ~Program3DObject() override;

    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);

    static void upload(Program3DObject* self, razuvez::ByteArrayObject* vertexProgram,
                       razuvez::ByteArrayObject* fragmentProgram, razuvez::MethodEnv* env);
    static void dispose(Program3DObject* self, razuvez::MethodEnv* env);

private:
    DeviceProgram* program() const;
};

} // namespace coreplayer::api
