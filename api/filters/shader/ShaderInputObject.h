#pragma once

// The native part of a script ShaderInput: the image a shader input reads
// (a BitmapData, a ByteArray or a Vector.<Number>) and its size as given.
// Its channel count and index would come from the byte code, which this
// player does not read, so they read 0.

#include <cstdint>

#include "vm/core/VmObject.h"

namespace razuvez {
class ClassClosure;
class MethodEnv;
}

namespace coreplayer::api {

class ShaderInputObject final : public razuvez::VmObject {
public:
    ShaderInputObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate);
    ~ShaderInputObject() override;

    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    static razuvez::Atom getInput(ShaderInputObject* self, razuvez::MethodEnv* env);
    // ArgumentError 2004 for anything but the three image kinds, null
    // included.
    static void setInput(ShaderInputObject* self, razuvez::Atom input, razuvez::MethodEnv* env);
    static int32_t getWidth(ShaderInputObject* self, razuvez::MethodEnv*) { return self->m_width; }
    static void setWidth(ShaderInputObject* self, int32_t width, razuvez::MethodEnv*) { self->m_width = width; }
    static int32_t getHeight(ShaderInputObject* self, razuvez::MethodEnv*) { return self->m_height; }
    static void setHeight(ShaderInputObject* self, int32_t height, razuvez::MethodEnv*) { self->m_height = height; }
    // Described by no byte code here.
    static int32_t getChannels(ShaderInputObject*, razuvez::MethodEnv*) { return 0; }
    static int32_t getIndex(ShaderInputObject*, razuvez::MethodEnv*) { return 0; }

private:
    razuvez::VmObject* m_input = nullptr;
    int32_t m_width = 0;
    int32_t m_height = 0;
};

} // namespace coreplayer::api
