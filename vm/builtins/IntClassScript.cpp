// The script half of int: its class initialiser, the AS3 methods (Number's
// applied to Number(this)), the functions on int.prototype; and the
// registration of the class.

#include <cmath>

#include "vm/builtins/BuiltinBindings.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/IntClass.h"
#include "vm/builtins/NumberClass.h"
#include "vm/builtins/NumberMethods.h"
#include "vm/builtins/PrototypeFunctions.h"
#include "vm/core/VmCore.h"
#include "vm/exec/CompiledFrame.h"

namespace razuvez {

namespace {

bool isIntValue(Atom value)
{
    if (isIntAtom(value))
        return atomIsInt32(value);
    if (!isDoubleAtom(value))
        return false;
    const double x = atomDouble(value);
    return x >= -2147483648.0 && x <= 2147483647.0 && x == std::trunc(x);
}

Atom intPrototype(const CompiledFrame& frame)
{
    return ClassClosure::builtinClass(frame.toplevel(), IntClass::kClassId)->prototype()->toAtom();
}

Atom intConstructor(int32_t, Atom, MethodEnv*) { return undefinedAtom; }

Atom intClassInit(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    frame.initProperty(builtinName(frame, "MIN_VALUE"), self->toAtom(), intAtom(-2147483647 - 1));
    frame.initProperty(builtinName(frame, "MAX_VALUE"), self->toAtom(), intAtom(2147483647));
    frame.initProperty(builtinName(frame, "length"), self->toAtom(), intAtom(1));
    PrototypeFunctions prototype(frame, static_cast<ClassClosure*>(self));
    prototype.storeTwice("toString", "toLocaleString", builtin::methods::int_closure_toString);
    prototype.store("valueOf", builtin::methods::int_closure_valueOf);
    prototype.store("toExponential", builtin::methods::int_closure_toExponential);
    prototype.store("toPrecision", builtin::methods::int_closure_toPrecision);
    prototype.store("toFixed", builtin::methods::int_closure_toFixed);
    prototype.hideAll();
    return undefinedAtom;
}

String* toString(int32_t self, Atom radix, MethodEnv* env)
{
    CompiledFrame frame(env);
    return NumberMethods::toString(frame, self, radix);
}

int32_t valueOf(int32_t self, MethodEnv*) { return self; }

String* toFixed(int32_t self, Atom p, MethodEnv* env)
{
    CompiledFrame frame(env);
    return NumberMethods::convert(frame, self, p, NumberClass::kFixed);
}

String* toExponential(int32_t self, Atom p, MethodEnv* env)
{
    CompiledFrame frame(env);
    return NumberMethods::convert(frame, self, p, NumberClass::kExponential);
}

String* toPrecision(int32_t self, Atom p, MethodEnv* env)
{
    CompiledFrame frame(env);
    return NumberMethods::toPrecision(frame, self, p);
}

// ---- Functions on int.prototype ---------------------------------------------------

String* prototypeToString(Atom self, Atom radix, MethodEnv* env)
{
    CompiledFrame frame(env);
    if (self == intPrototype(frame))
        return frame.core()->internLatin1("0");
    if (!isIntValue(self))
        NumberMethods::throwIncompatible(frame, "int.prototype.toString");
    return NumberMethods::toString(frame, frame.toNumber(self), radix);
}

Atom prototypeValueOf(Atom self, MethodEnv* env)
{
    CompiledFrame frame(env);
    if (self == intPrototype(frame))
        return zeroIntAtom;
    if (!isIntValue(self))
        NumberMethods::throwIncompatible(frame, "int.prototype.valueOf");
    return self;
}

String* prototypeToFixed(Atom self, Atom p, MethodEnv* env)
{
    CompiledFrame frame(env);
    return NumberMethods::convert(frame, frame.toNumber(self), p, NumberClass::kFixed);
}

String* prototypeToExponential(Atom self, Atom p, MethodEnv* env)
{
    CompiledFrame frame(env);
    return NumberMethods::convert(frame, frame.toNumber(self), p, NumberClass::kExponential);
}

String* prototypeToPrecision(Atom self, Atom p, MethodEnv* env)
{
    CompiledFrame frame(env);
    return NumberMethods::toPrecision(frame, frame.toNumber(self), p);
}

namespace methods = builtin::methods;

const builtin::BuiltinBindings kIntBindings{
    {},
    {
        builtin::compiled<&intConstructor>(methods::int_iinit),
        builtin::compiled<&intClassInit>(methods::int_cinit),
        builtin::compiled<&toString>(methods::int_AS3_toString),
        builtin::compiled<&valueOf>(methods::int_AS3_valueOf),
        builtin::compiled<&toFixed>(methods::int_AS3_toFixed),
        builtin::compiled<&toExponential>(methods::int_AS3_toExponential),
        builtin::compiled<&toPrecision>(methods::int_AS3_toPrecision),
        builtin::compiled<&prototypeToString>(methods::int_closure_toString),
        builtin::compiled<&prototypeValueOf>(methods::int_closure_valueOf),
        builtin::compiled<&prototypeToExponential>(methods::int_closure_toExponential),
        builtin::compiled<&prototypeToPrecision>(methods::int_closure_toPrecision),
        builtin::compiled<&prototypeToFixed>(methods::int_closure_toFixed),
    },
    {builtin::classBinding<&IntClass::createClass, IntClass, int32_t>(builtin::classes::int_, builtin::kClassFlagA)},
};

} // namespace

} // namespace razuvez
