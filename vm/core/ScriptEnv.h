#pragma once

// The environment of a script's initialiser. It knows the script's global
// object, which exists from the moment the initialiser starts until the
// initialiser fails; a script whose global is missing is initialised on the
// next look-up of a name it defines.

#include "vm/core/MethodEnv.h"

namespace razuvez {

class ScriptEnv : public MethodEnv {
public:
    static ScriptEnv* create(TVgc::GC* gc, MethodInfo* method, ScopeChain* scope);

    ~ScriptEnv() override;
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    // Null until the script is initialised.
    VmObject* global() const { return m_global; }
    // The global, the script initialised first when it has none; an
    // initialiser that raises leaves the script uninitialised and the
    // exception goes on.
    VmObject* initGlobal();
    // As initGlobal, on a global the caller made for the script's traits (the
    // builtin entry script's, which its class objects capture before the
    // script runs).
    VmObject* initGlobalAs(VmObject* global);

private:
    ScriptEnv(MethodInfo* method, ScopeChain* scope) : MethodEnv(method, scope) {}

    VmObject* newGlobal();
    void setGlobal(VmObject* global);

    VmObject* m_global = nullptr;
};

} // namespace razuvez
