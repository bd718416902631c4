#pragma once

// The native part of a script StageTextInitOptions: whether the control it
// makes is multiline, the one option the native control reads when it is
// made.

#include "vm/core/VmObject.h"

namespace razuvez {
class ClassClosure;
class MethodEnv;
}

namespace coreplayer::api {

class StageTextInitOptionsObject final : public razuvez::VmObject {
public:
    StageTextInitOptionsObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate);

    // The instance factory of StageTextInitOptions.
    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);

    bool multiline() const { return m_multiline; }

    static bool getMultiline(StageTextInitOptionsObject* self, razuvez::MethodEnv* env);
    static void setMultiline(StageTextInitOptionsObject* self, bool value, razuvez::MethodEnv* env);

private:
    bool m_multiline = false;
};

} // namespace coreplayer::api
