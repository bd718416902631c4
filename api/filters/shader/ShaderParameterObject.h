#pragma once

// The native part of a script ShaderParameter: the value script gives it
// (an Array or null). Its type and index would come from the byte code,
// which this player does not read, so they read null and 0.

#include <cstdint>

#include "vm/core/VmObject.h"

namespace razuvez {
class ArrayObject;
class ClassClosure;
class MethodEnv;
class String;
}

namespace coreplayer::api {

class ShaderParameterObject final : public razuvez::VmObject {
public:
    ShaderParameterObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate);
    ~ShaderParameterObject() override;

    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    static razuvez::ArrayObject* getValue(ShaderParameterObject* self, razuvez::MethodEnv*) { return self->m_value; }
    static void setValue(ShaderParameterObject* self, razuvez::ArrayObject* value, razuvez::MethodEnv* env);
    // Described by no byte code here.
    static razuvez::String* getType(ShaderParameterObject*, razuvez::MethodEnv*) { return nullptr; }
    static int32_t getIndex(ShaderParameterObject*, razuvez::MethodEnv*) { return 0; }

private:
    razuvez::ArrayObject* m_value = nullptr;
};

} // namespace coreplayer::api
