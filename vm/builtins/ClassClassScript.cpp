// The script half of Class: its initialisers; and the registration of the
// class.

#include "vm/builtins/BuiltinBindings.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/ClassClass.h"
#include "vm/exec/CompiledFrame.h"

namespace razuvez {

namespace {

// Adds nothing of its own to a new instance: it only runs the base class's initialiser on the same
// receiver.
Atom classConstructor(ClassClosure* self, MethodEnv* env)
{
    ClassClosure::runBaseInitialiser(env, self->toAtom());
    return undefinedAtom;
}

// The receiver is the class object itself, so length becomes a property of Class and reads as 1.
Atom classClassInit(ClassClosure* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    frame.initProperty(frame.publicName("length"), self->toAtom(), intAtom(1));
    return undefinedAtom;
}

namespace methods = builtin::methods;

// The lists hold, in order, the native prototype getter, the two compiled initialisers and the
// factory that makes the class object.
const builtin::BuiltinBindings kClassBindings{
    {builtin::native<&ClassClosure::getPrototypeAtom>(methods::Class_prototype_get)},
    {
        builtin::compiled<&classConstructor>(methods::Class_iinit),
        builtin::compiled<&classClassInit>(methods::Class_cinit),
    },
    {builtin::classBinding<&ClassClass::createClass, ClassClass, ClassClosure>(builtin::classes::Class)},
};

} // namespace

} // namespace razuvez
