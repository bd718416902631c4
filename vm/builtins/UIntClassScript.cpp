// The script half of uint: its class initialiser, the AS3 methods (Number's
// applied to Number(this)), the functions on uint.prototype; and the
// registration of the class.

#include <cmath>

#include "vm/builtins/BuiltinBindings.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/UIntClass.h"
#include "vm/builtins/NumberClass.h"
#include "vm/builtins/NumberMethods.h"
#include "vm/builtins/PrototypeFunctions.h"
#include "vm/core/VmCore.h"
#include "vm/exec/CompiledFrame.h"

namespace razuvez {

namespace {

bool isUintValue(Atom value)
{
    if (isIntAtom(value))
        return atomIsUint32(value);
    if (!isDoubleAtom(value))
        return false;
    const double x = atomDouble(value);
    return x >= 0 && x <= 4294967295.0 && x == std::trunc(x);
}

Atom uintPrototype(const CompiledFrame& frame)
{
    return ClassClosure::builtinClass(frame.toplevel(), UIntClass::kClassId)->prototype()->toAtom();
}

Atom uintConstructor(uint32_t, Atom, MethodEnv*) { return undefinedAtom; }

Atom uintClassInit(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    frame.initProperty(builtinName(frame, "MIN_VALUE"), self->toAtom(), intAtom(0));
    frame.initProperty(builtinName(frame, "MAX_VALUE"), self->toAtom(), VmCore::atomFromUint32(4294967295u));
    frame.initProperty(builtinName(frame, "length"), self->toAtom(), intAtom(1));
    PrototypeFunctions prototype(frame, static_cast<ClassClosure*>(self));
    prototype.storeTwice("toString", "toLocaleString", builtin::methods::uint_closure_toString);
    prototype.store("valueOf", builtin::methods::uint_closure_valueOf);
    prototype.store("toExponential", builtin::methods::uint_closure_toExponential);
    prototype.store("toPrecision", builtin::methods::uint_closure_toPrecision);
    prototype.store("toFixed", builtin::methods::uint_closure_toFixed);
    prototype.hideAll();
    return undefinedAtom;
}

String* toString(uint32_t self, Atom radix, MethodEnv* env)
{
    CompiledFrame frame(env);
    return NumberMethods::toString(frame, self, radix);
}

uint32_t valueOf(uint32_t self, MethodEnv*) { return self; }

String* toFixed(uint32_t self, Atom p, MethodEnv* env)
{
    CompiledFrame frame(env);
    return NumberMethods::convert(frame, self, p, NumberClass::kFixed);
}

String* toExponential(uint32_t self, Atom p, MethodEnv* env)
{
    CompiledFrame frame(env);
    return NumberMethods::convert(frame, self, p, NumberClass::kExponential);
}

String* toPrecision(uint32_t self, Atom p, MethodEnv* env)
{
    CompiledFrame frame(env);
    return NumberMethods::toPrecision(frame, self, p);
}

// ---- Functions on uint.prototype ---------------------------------------------------

String* prototypeToString(Atom self, Atom radix, MethodEnv* env)
{
    CompiledFrame frame(env);
    if (self == uintPrototype(frame))
        return frame.core()->internLatin1("0");
    if (!isUintValue(self))
        NumberMethods::throwIncompatible(frame, "uint.prototype.toString");
    return NumberMethods::toString(frame, frame.toNumber(self), radix);
}

Atom prototypeValueOf(Atom self, MethodEnv* env)
{
    CompiledFrame frame(env);
    if (self == uintPrototype(frame))
        return zeroIntAtom;
    if (!isUintValue(self))
        NumberMethods::throwIncompatible(frame, "uint.prototype.valueOf");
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

const builtin::BuiltinBindings kUIntBindings{
    {},
    {
        builtin::compiled<&uintConstructor>(methods::uint_iinit),
        builtin::compiled<&uintClassInit>(methods::uint_cinit),
        builtin::compiled<&toString>(methods::uint_AS3_toString),
        builtin::compiled<&valueOf>(methods::uint_AS3_valueOf),
        builtin::compiled<&toFixed>(methods::uint_AS3_toFixed),
        builtin::compiled<&toExponential>(methods::uint_AS3_toExponential),
        builtin::compiled<&toPrecision>(methods::uint_AS3_toPrecision),
        builtin::compiled<&prototypeToString>(methods::uint_closure_toString),
        builtin::compiled<&prototypeValueOf>(methods::uint_closure_valueOf),
        builtin::compiled<&prototypeToExponential>(methods::uint_closure_toExponential),
        builtin::compiled<&prototypeToPrecision>(methods::uint_closure_toPrecision),
        builtin::compiled<&prototypeToFixed>(methods::uint_closure_toFixed),
    },
    {builtin::classBinding<&UIntClass::createClass, UIntClass, uint32_t>(builtin::classes::uint,
                                                                       builtin::kClassFlagA)},
};

} // namespace

} // namespace razuvez
