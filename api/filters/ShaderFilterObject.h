#pragma once

// The native part of a script ShaderFilter: the shader it runs (counted);
// how far the filtered area grows on each side is kept in the filter's
// record, which every copy of the filter carries. Each use asks the
// player's shader service for a program for the shader's byte code and
// gives it to the record, which its copies share; the service builds none
// in this player, so there a shader filter is refused wherever it would be
// used.

#include "api/filters/BitmapFilterObject.h"

namespace coreplayer::api {

class RectangleObject;

class ShaderFilterObject final : public BitmapFilterObject {
public:
    ShaderFilterObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate);
    ~ShaderFilterObject() override;

    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);
    // A shader whose data is set; a filter or blend runs only such a one.
    static bool hasByteCode(razuvez::Atom shader, razuvez::MethodEnv* env);

    bool gcTrace(TVgc::GC* gc, size_t cursor) override;
    // ArgumentError 2171 without byte code to run, 2004 without a program.
    void prepareForUse(razuvez::MethodEnv* env) override;

    static razuvez::Atom getShader(ShaderFilterObject* self, razuvez::MethodEnv* env);
    static void setShader(ShaderFilterObject* self, razuvez::Atom value, razuvez::MethodEnv* env);
    static razuvez::VmObject* getExtendBy(ShaderFilterObject* self, razuvez::MethodEnv* env);
    // Null is no extension; a negative edge raises RangeError 2006 and
    // stores nothing.
    static void setExtendBy(ShaderFilterObject* self, RectangleObject* value, razuvez::MethodEnv* env);

private:
    razuvez::VmObject* m_shader = nullptr;
};

} // namespace coreplayer::api
