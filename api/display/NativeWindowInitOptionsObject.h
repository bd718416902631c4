#pragma once

// The native part of a script NativeWindowInitOptions: the window's type,
// system chrome and render mode as codes 0 to 3, its four flags and its
// owner window (counted). The player copies the codes into a window it
// makes and reads them back from here.

#include <cstddef>
#include <cstdint>

#include "player/view/WindowOptions.h"
#include "vm/core/VmObject.h"

namespace razuvez {
class ClassClosure;
class MethodEnv;
class String;
}

namespace coreplayer::api {

class NativeWindowInitOptionsObject final : public razuvez::VmObject {
public:
    NativeWindowInitOptionsObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate);
    ~NativeWindowInitOptionsObject() override;

    // The instance factory of NativeWindowInitOptions.
    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);

    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    WindowOptions& options() { return m_options; }
    const WindowOptions& options() const { return m_options; }
    razuvez::VmObject* owner() const { return m_owner; }

    // Natives. A text outside a property's names raises ArgumentError 2004
    // and keeps the stored code; a stored code without a name reads null
    // (type, render mode) or "standard" (system chrome).
    static razuvez::String* getType(NativeWindowInitOptionsObject* self, razuvez::MethodEnv* env);
    static void setType(NativeWindowInitOptionsObject* self, razuvez::String* value, razuvez::MethodEnv* env);
    static razuvez::String* getSystemChrome(NativeWindowInitOptionsObject* self, razuvez::MethodEnv* env);
    static void setSystemChrome(NativeWindowInitOptionsObject* self, razuvez::String* value, razuvez::MethodEnv* env);
    static razuvez::String* getRenderMode(NativeWindowInitOptionsObject* self, razuvez::MethodEnv* env);
    static void setRenderMode(NativeWindowInitOptionsObject* self, razuvez::String* value, razuvez::MethodEnv* env);
    static razuvez::VmObject* getOwner(NativeWindowInitOptionsObject* self, razuvez::MethodEnv* env);
    static void setOwner(NativeWindowInitOptionsObject* self, razuvez::VmObject* value, razuvez::MethodEnv* env);

    template <bool WindowOptions::*Flag>
    static bool getFlag(NativeWindowInitOptionsObject* self, razuvez::MethodEnv*)
    {
        return self->m_options.*Flag;
    }

    template <bool WindowOptions::*Flag>
    static void setFlag(NativeWindowInitOptionsObject* self, bool value, razuvez::MethodEnv*)
    {
        self->m_options.*Flag = value;
    }

private:
    WindowOptions m_options;
    razuvez::VmObject* m_owner = nullptr;
};

} // namespace coreplayer::api
