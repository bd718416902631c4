// The script half of Boolean: its class initialiser, the AS3 methods, the
// functions on Boolean.prototype; and the registration of the class.

#include "vm/builtins/BooleanClass.h"
#include "vm/builtins/BuiltinBindings.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/NumberMethods.h"
#include "vm/builtins/PrototypeFunctions.h"
#include "vm/core/CoreStrings.h"
#include "vm/core/VmCore.h"
#include "vm/exec/CompiledFrame.h"

namespace razuvez {

namespace {

String* booleanText(const CompiledFrame& frame, bool value)
{
    return frame.core()->coreStrings().get(value ? CoreStrings::kTrue : CoreStrings::kFalse);
}

// Looked up through the frame's toplevel on each call, so the comparison uses the prototype
// belonging to the running method's own toplevel.
Atom booleanPrototype(const CompiledFrame& frame)
{
    return ClassClosure::builtinClass(frame.toplevel(), BooleanClass::kClassId)->prototype()->toAtom();
}

// There is no instance to initialise, because constructing a Boolean yields a primitive atom.
Atom booleanConstructor(bool, Atom, MethodEnv*) { return undefinedAtom; }

Atom booleanClassInit(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    frame.initProperty(builtinName(frame, "length"), self->toAtom(), intAtom(1));
    PrototypeFunctions prototype(frame, static_cast<ClassClosure*>(self));
    prototype.store("toString", builtin::methods::Boolean_closure_toString);
    prototype.store("valueOf", builtin::methods::Boolean_closure_valueOf);
    // Must follow the stores, so that both functions are already on the prototype.
    prototype.hideAll();
    return undefinedAtom;
}

// The receiver arrives as an unboxed bool, so no type check is needed here, unlike in
// prototypeToString, which takes any atom.
String* toString(bool self, MethodEnv* env)
{
    CompiledFrame frame(env);
    return booleanText(frame, self);
}

bool valueOf(bool self, MethodEnv*) { return self; }

// ---- Functions on Boolean.prototype ------------------------------------------------

String* prototypeToString(Atom self, MethodEnv* env)
{
    CompiledFrame frame(env);
    // The prototype is an object and not a boolean atom, so this test has to come before the type
    // check, which would reject it. It answers as false does.
    if (self == booleanPrototype(frame))
        return booleanText(frame, false);
    // Other receivers are refused, not converted: a number 1 ends here although it would convert
    // to true.
    if (!isBooleanAtom(self))
        NumberMethods::throwIncompatible(frame, "Boolean.prototype.toString");
    return booleanText(frame, frame.toBoolean(self));
}

Atom prototypeValueOf(Atom self, MethodEnv* env)
{
    CompiledFrame frame(env);
    if (self == booleanPrototype(frame))
        return falseAtom;
    // Same order as in prototypeToString: the prototype has already been answered with false, and
    // only true and false atoms pass on to be returned unchanged.
    if (!isBooleanAtom(self))
        NumberMethods::throwIncompatible(frame, "Boolean.prototype.valueOf");
    return self;
}

namespace methods = builtin::methods;

// The native list is empty because all six methods are compiled code. With bool as the instance
// type, classBinding records a native size of sizeof(bool) and a slots offset of 0, since bool is
// not a class type.
const builtin::BuiltinBindings kBooleanBindings{
    {},
    {
        builtin::compiled<&booleanConstructor>(methods::Boolean_iinit),
        builtin::compiled<&booleanClassInit>(methods::Boolean_cinit),
        builtin::compiled<&toString>(methods::Boolean_AS3_toString),
        builtin::compiled<&valueOf>(methods::Boolean_AS3_valueOf),
        builtin::compiled<&prototypeToString>(methods::Boolean_closure_toString),
        builtin::compiled<&prototypeValueOf>(methods::Boolean_closure_valueOf),
    },
    {builtin::classBinding<&BooleanClass::createClass, BooleanClass, bool>(builtin::classes::Boolean,
                                                                             builtin::kClassFlagA)},
};

} // namespace

} // namespace razuvez
