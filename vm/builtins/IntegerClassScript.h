/*
 * Generates the script side of an integer class from a Kind. bindings() ties each function to the
 * method index that Kind supplies, and classInit later stores the constants on the class and the
 * prototype functions on its prototype. The AS3 methods receive an unboxed Value, while the
 * prototype functions receive any atom and must test or convert it. Both sets then use the same
 * NumberMethods formatting.
 */
#pragma once

// The script half that int and uint share: the class initialiser, the AS3
// methods (Number's applied to Number(this)), the functions on the
// prototype and the registration of the class. `Kind` names the class: its
// value type, class object, class id and index, constants, value test and
// method indices.

#include <cstdint>

#include "vm/builtins/BuiltinBindings.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/builtins/NumberClass.h"
#include "vm/builtins/NumberMethods.h"
#include "vm/builtins/PrototypeFunctions.h"
#include "vm/core/VmCore.h"
#include "vm/exec/CompiledFrame.h"

namespace razuvez {

// The methods of an integer class in the builtin block.
struct IntegerClassMethods {
    // These are method indices, not functions. IntKind fills the struct by position, so the order
    // of the fields must match its initialiser; a swap would still compile, as they share one
    // type.
    int32_t iinit;
    int32_t cinit;
    int32_t toString;
    int32_t valueOf;
    int32_t toFixed;
    int32_t toExponential;
    int32_t toPrecision;
    int32_t prototypeToString;
    int32_t prototypeValueOf;
    int32_t prototypeToExponential;
    int32_t prototypeToPrecision;
    int32_t prototypeToFixed;
};

template <typename Kind>
class IntegerClassScript {
public:
    using Value = typename Kind::Value;

    static builtin::BuiltinBindings bindings()
    {
        constexpr IntegerClassMethods m = Kind::kMethods;
        // The first group is empty because the class has no natives; all its methods are given as
        // script bodies.
        return builtin::BuiltinBindings{
            {},
            {
                builtin::compiled<&constructor>(m.iinit),
                builtin::compiled<&classInit>(m.cinit),
                builtin::compiled<&toString>(m.toString),
                builtin::compiled<&valueOf>(m.valueOf),
                builtin::compiled<&toFixed>(m.toFixed),
                builtin::compiled<&toExponential>(m.toExponential),
                builtin::compiled<&toPrecision>(m.toPrecision),
                builtin::compiled<&prototypeToString>(m.prototypeToString),
                builtin::compiled<&prototypeValueOf>(m.prototypeValueOf),
                builtin::compiled<&prototypeToExponential>(m.prototypeToExponential),
                builtin::compiled<&prototypeToPrecision>(m.prototypeToPrecision),
                builtin::compiled<&prototypeToFixed>(m.prototypeToFixed),
            },
            {builtin::classBinding<&Kind::ClassObject::createClass, typename Kind::ClassObject, Value>(
                Kind::kClassIndex, builtin::kClassFlagA)},
        };
    }

private:
    // Found by class id through the toplevel of the running frame, so the comparison below is with
    // the prototype of that toplevel.
    static Atom prototypeOf(const CompiledFrame& frame)
    {
        return ClassClosure::builtinClass(frame.toplevel(), Kind::ClassObject::kClassId)->prototype()->toAtom();
    }

    // Does nothing, as a number has no object to fill in. For int, the value comes from
    // IntClass::construct.
    static Atom constructor(Value, Atom, MethodEnv*) { return undefinedAtom; }

    static Atom classInit(VmObject* self, MethodEnv* env)
    {
        CompiledFrame frame(env);
        // The constants go on the class object itself, already boxed by Kind.
        frame.initProperty(builtinName(frame, "MIN_VALUE"), self->toAtom(), Kind::minValue());
        frame.initProperty(builtinName(frame, "MAX_VALUE"), self->toAtom(), Kind::maxValue());
        frame.initProperty(builtinName(frame, "length"), self->toAtom(), intAtom(1));
        constexpr IntegerClassMethods m = Kind::kMethods;
        // The cast relies on the initialiser being run with the class object as its receiver.
        PrototypeFunctions prototype(frame, static_cast<ClassClosure*>(self));
        prototype.storeTwice("toString", "toLocaleString", m.prototypeToString);
        prototype.store("valueOf", m.prototypeValueOf);
        prototype.store("toExponential", m.prototypeToExponential);
        prototype.store("toPrecision", m.prototypeToPrecision);
        prototype.store("toFixed", m.prototypeToFixed);
        // Kept after the stores, so that it covers all the functions just added.
        prototype.hideAll();
        return undefinedAtom;
    }

    static String* toString(Value self, Atom radix, MethodEnv* env)
    {
        CompiledFrame frame(env);
        // An int or uint value is exact as a double, so using Number's conversion loses nothing.
        return NumberMethods::toString(frame, self, radix);
    }

    static Value valueOf(Value self, MethodEnv*) { return self; }

    static String* toFixed(Value self, Atom p, MethodEnv* env)
    {
        CompiledFrame frame(env);
        // toFixed and toExponential share one conversion and differ only in the mode; toPrecision
        // has an entry of its own.
        return NumberMethods::convert(frame, self, p, NumberClass::kFixed);
    }

    static String* toExponential(Value self, Atom p, MethodEnv* env)
    {
        CompiledFrame frame(env);
        return NumberMethods::convert(frame, self, p, NumberClass::kExponential);
    }

    static String* toPrecision(Value self, Atom p, MethodEnv* env)
    {
        CompiledFrame frame(env);
        return NumberMethods::toPrecision(frame, self, p);
    }

    // ---- Functions on the prototype ------------------------------------------------

    static String* prototypeToString(Atom self, Atom radix, MethodEnv* env)
    {
        CompiledFrame frame(env);
        // The prototype is an object, not a number, so it would fail the value test below. It
        // reads as 0, and the radix is ignored.
        if (self == prototypeOf(frame))
            return frame.core()->internLatin1("0");
        // The test is on the value, not on how it is stored: for int, 7.0 held as a double is
        // accepted and 7.5 raises the error.
        if (!Kind::isValue(self))
            NumberMethods::throwIncompatible(frame, Kind::kToStringName);
        return NumberMethods::toString(frame, frame.toNumber(self), radix);
    }

    static Atom prototypeValueOf(Atom self, MethodEnv* env)
    {
        CompiledFrame frame(env);
        if (self == prototypeOf(frame))
            return zeroIntAtom;
        if (!Kind::isValue(self))
            NumberMethods::throwIncompatible(frame, Kind::kValueOfName);
        // The atom is returned as it came, so a whole number held as a double is not converted to
        // an int atom.
        return self;
    }

    static String* prototypeToFixed(Atom self, Atom p, MethodEnv* env)
    {
        CompiledFrame frame(env);
        // Unlike toString and valueOf, the three formatting functions have no value test and no
        // case for the prototype: the receiver is converted to a number. A receiver of 2.5 is
        // formatted as 2.5, not cut to 2.
        return NumberMethods::convert(frame, frame.toNumber(self), p, NumberClass::kFixed);
    }

    static String* prototypeToExponential(Atom self, Atom p, MethodEnv* env)
    {
        CompiledFrame frame(env);
        return NumberMethods::convert(frame, frame.toNumber(self), p, NumberClass::kExponential);
    }

    static String* prototypeToPrecision(Atom self, Atom p, MethodEnv* env)
    {
        CompiledFrame frame(env);
        // The precision p stays an atom, so handling a missing or unsuitable one is left to
        // NumberMethods, as in the AS3 method.
        return NumberMethods::toPrecision(frame, frame.toNumber(self), p);
    }
};

} // namespace razuvez
