// The script half of MethodClosure: its initialisers and the prototype
// accessors that keep a bound method from having a prototype; and the
// registration of the class.

#include "vm/builtins/BuiltinBindings.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/MethodClosure.h"
#include "vm/builtins/MethodClosureClass.h"
#include "vm/core/ErrorIds.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/exec/CompiledFrame.h"

namespace razuvez {

namespace {

// Runs only the base class's initialiser on the receiver; nothing of MethodClosure's own is set up
// here, and the result is undefined.
Atom methodClosureConstructor(MethodClosure* self, MethodEnv* env)
{
    ClassClosure::runBaseInitialiser(env, self->toAtom());
    return undefinedAtom;
}

Atom methodClosureClassInit(ClassClosure*, MethodEnv*) { return undefinedAtom; }

// Reading prototype on a bound method gives null whatever the receiver, so neither parameter is
// looked at.
Atom prototypeGetter(MethodClosure*, MethodEnv*) { return nullObjectAtom; }

// Any assignment to prototype ends in a ReferenceError that names the property and the class; the
// assigned value is ignored. The frame is built first because it supplies both the core for the
// two strings and the throw.
void prototypeSetter(MethodClosure*, Atom, MethodEnv* env)
{
    CompiledFrame frame(env);
    VmCore* core = frame.core();
    frame.throwError(Toplevel::kReferenceErrorClass, kErrWriteReadOnly, core->internLatin1("prototype"),
                     core->internLatin1("MethodClosure"));
}

namespace methods = builtin::methods;

// The native list is empty: both initialisers and both accessors are registered as compiled
// methods, each tied to its method id.
const builtin::BuiltinBindings kMethodClosureBindings{
    {},
    {
        builtin::compiled<&methodClosureConstructor>(methods::MethodClosure_iinit),
        builtin::compiled<&methodClosureClassInit>(methods::MethodClosure_cinit),
        builtin::compiled<&prototypeGetter>(methods::MethodClosure_prototype_get),
        builtin::compiled<&prototypeSetter>(methods::MethodClosure_prototype_set),
    },
    {builtin::classBinding<&MethodClosureClass::createClass, MethodClosureClass, MethodClosure>(
        builtin::classes::MethodClosure)},
};

} // namespace

} // namespace razuvez
