#pragma once

// The native part of a script Shader: the data its byte code gave (counted)
// and its precision. Blends, filters and jobs build their programs from
// these when they take the shader, so later changes reach only later
// builds.

#include <cstdint>

#include "player/render/raster/shader/ShaderService.h"
#include "vm/core/VmObject.h"

namespace razuvez {
class ClassClosure;
class MethodEnv;
class String;
class Toplevel;
}

namespace coreplayer::api {

class ShaderDataObject;

class ShaderObject final : public razuvez::VmObject {
public:
    static constexpr uint8_t kPrecisionFull = 0;
    static constexpr uint8_t kPrecisionFast = 1;

    ShaderObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate);
    ~ShaderObject() override;

    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    ShaderDataObject* data() const { return m_data; }
    // The program for the use from the data of value, when value is a
    // Shader with data; none for anything else.
    static ShaderBuild buildProgramOf(razuvez::Atom value, ShaderUse use, razuvez::Toplevel* toplevel);
    uint8_t precision() const { return m_precision; }

    static ShaderDataObject* getData(ShaderObject* self, razuvez::MethodEnv* env);
    static void setData(ShaderObject* self, ShaderDataObject* data, razuvez::MethodEnv* env);
    static razuvez::String* getPrecisionHint(ShaderObject* self, razuvez::MethodEnv* env);
    // "full" or "fast", compared once interned, so that an equal string
    // built at run time counts; anything else raises ArgumentError 2004.
    static void setPrecisionHint(ShaderObject* self, razuvez::String* hint, razuvez::MethodEnv* env);

private:
    ShaderDataObject* m_data = nullptr;
    uint8_t m_precision = kPrecisionFull;
};

} // namespace coreplayer::api
