#pragma once

// The entry script of a test block whose one class, Hero, extends Object:
// it makes the class and binds it on the global by its name.

#include "vm/builtins/ClassClosure.h"
#include "vm/core/Multiname.h"
#include "vm/exec/CompiledFrame.h"

namespace razuvez {

inline Atom heroClassScriptInit(VmObject* global, MethodEnv* env)
{
    CompiledFrame frame(env);
    frame.pushScope(global->toAtom());
    const Atom objectClass = ClassClosure::builtinClass(frame.toplevel(), ClassClosure::kObjectClassId)->toAtom();
    const Atom hero = frame.newClass(0, objectClass);
    Traits* heroTraits = frame.pool()->classAt(0)->instanceTraits();
    frame.initProperty(Multiname(heroTraits->ns(), heroTraits->name()), global->toAtom(), hero);
    return undefinedAtom;
}

} // namespace razuvez
