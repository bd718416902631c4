// The script half of Function: its class initialiser, the empty function,
// the functions on Function.prototype; and the registration of the class.

#include "vm/abc/Traits.h"
#include "vm/builtins/BuiltinBindings.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/BuiltinTraits.h"
#include "vm/builtins/FunctionClass.h"
#include "vm/builtins/FunctionObject.h"
#include "vm/builtins/PrototypeFunctions.h"
#include "vm/core/ErrorIds.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/exec/CompiledFrame.h"

namespace razuvez {

namespace {

// The receiver of a prototype function as a function: TypeError 1034 for
// other values, 1009 for null.
FunctionObject* receiverFunction(CompiledFrame& frame, Atom self)
{
    Traits* functionType = frame.core()->builtinTraits().instanceTraits(BuiltinType::Function);
    const Atom function = ClassClosure::coerceTo(frame.toplevel(), self, functionType);
    // The coercion can answer null without throwing, so null needs its own test before the atom is
    // used as an object.
    if (isNull(function))
        frame.throwError(Toplevel::kTypeErrorClass, kErrNullObjectReference);
    return static_cast<FunctionObject*>(atomObject(function));
}

// Function's instance initialiser has no work of its own beyond running the base class's
// initialiser on the new object.
Atom functionConstructor(FunctionObject* self, MethodEnv* env)
{
    ClassClosure::runBaseInitialiser(env, self->toAtom());
    return undefinedAtom;
}

// Runs once the class object exists: sets length to 1 on the class itself, then fills the
// prototype with functions made from the closure methods of the builtin block.
Atom functionClassInit(ClassClosure* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    frame.initProperty(frame.publicName("length"), self->toAtom(), intAtom(1));
    PrototypeFunctions prototype(frame, self);
    // One method serves both names, so toLocaleString gives the same text as toString.
    prototype.storeTwice("toString", "toLocaleString", builtin::methods::Function_closure_toString);
    prototype.store("call", builtin::methods::Function_closure_call);
    prototype.store("apply", builtin::methods::Function_closure_apply);
    // Comes after the stores, so that all the names above are already on the prototype.
    prototype.hideAll();
    return undefinedAtom;
}

// The body behind FunctionClass::createEmptyFunction, which finds it by its method index and
// passes the class as receiver. The closure it makes is over the emptyFunction method below, which
// ignores its receiver and answers undefined.
FunctionObject* createEmptyFunction(ClassClosure*, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom function = frame.newFunction(builtin::methods::Function_closure_emptyFunction);
    return static_cast<FunctionObject*>(atomObject(function));
}

// ---- Functions on Function.prototype -----------------------------------------------

Atom emptyFunction(Atom, MethodEnv*) { return undefinedAtom; }

// The text is fixed and the receiver is not looked at, so unlike call and apply this raises no
// error for a receiver that is not a function.
String* prototypeToString(Atom, MethodEnv* env)
{
    CompiledFrame frame(env);
    return frame.core()->internLatin1("function Function() {}");
}

// Checks that the receiver is a function, then shares the AS3 method's path. The env passed on
// belongs to this prototype function; as3Call ignores it and enters the environment of the
// function being called.
Atom prototypeCall(Atom self, Atom thisArg, const Atom* args, int32_t count, MethodEnv* env)
{
    CompiledFrame frame(env);
    return FunctionClass::as3Call(receiverFunction(frame, self), thisArg, args, count, env);
}

// The receiver is checked before as3Apply sees argArray: a receiver of the wrong type with a bad
// argArray raises 1034, not 1116.
Atom prototypeApply(Atom self, Atom thisArg, Atom argArray, MethodEnv* env)
{
    CompiledFrame frame(env);
    return FunctionClass::as3Apply(receiverFunction(frame, self), thisArg, argArray, env);
}

namespace methods = builtin::methods;

// Three groups: natives written in C++, bodies of script methods, and the class with its factory,
// class object type and instance type. An entry's C++ signature has to fit the method its index
// names.
const builtin::BuiltinBindings kFunctionBindings{
    {
        builtin::native<&ClassClosure::getPrototypeAtom>(methods::Function_prototype_get),
        builtin::native<&ClassClosure::setPrototypeAtom>(methods::Function_prototype_set),
        builtin::native<&FunctionClass::getLength>(methods::Function_length_get),
        builtin::native<&FunctionClass::as3Call>(methods::Function_AS3_call),
        builtin::native<&FunctionClass::as3Apply>(methods::Function_AS3_apply),
    },
    {
        builtin::compiled<&functionConstructor>(methods::Function_iinit),
        builtin::compiled<&functionClassInit>(methods::Function_cinit),
        builtin::compiled<&createEmptyFunction>(methods::Function_static_createEmptyFunction),
        builtin::compiled<&emptyFunction>(methods::Function_closure_emptyFunction),
        builtin::compiled<&prototypeToString>(methods::Function_closure_toString),
        builtin::compiled<&prototypeCall>(methods::Function_closure_call),
        builtin::compiled<&prototypeApply>(methods::Function_closure_apply),
    },
    {builtin::classBinding<&FunctionClass::createClass, FunctionClass, FunctionObject>(builtin::classes::Function)},
};

} // namespace

} // namespace razuvez
