#pragma once

// The native part of a script ShaderData: the byte code it was made from.
// The byte code is not read, so no parameter, input or metadata property
// is made from it; the program builder alone is handed it.

#include "player/render/raster/shader/ShaderService.h"
#include "vm/core/VmObject.h"

namespace razuvez {
class ByteArrayObject;
class ClassClosure;
class MethodEnv;
}

namespace coreplayer::api {

class ShaderDataObject final : public razuvez::VmObject {
public:
    ShaderDataObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate);
    ~ShaderDataObject() override;

    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    // The player's shader service with the byte code; no program in this
    // player, unless a test supplies one.
    ShaderBuild buildProgram(ShaderUse use) const;

    // TypeError 2007 naming "byteCode" for null.
    static void setByteCode(ShaderDataObject* self, razuvez::ByteArrayObject* code, razuvez::MethodEnv* env);

private:
    razuvez::ByteArrayObject* m_byteCode = nullptr;
};

} // namespace coreplayer::api
