// The script half of Number: its class initialiser with the constants, the
// AS3 methods over the text natives, the functions on Number.prototype; and
// the registration of the class with the Number copies of the Math natives.

#include <limits>

#include "vm/builtins/BuiltinBindings.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/MathClass.h"
#include "vm/builtins/NumberClass.h"
#include "vm/builtins/NumberMethods.h"
#include "vm/builtins/PrototypeFunctions.h"
#include "vm/core/VmCore.h"
#include "vm/exec/CompiledFrame.h"

namespace razuvez {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Finds the class object through the toplevel. The cast is unchecked and callers use the result
// directly, so Number must be registered under kClassId before any of the functions here run.
NumberClass* numberClass(const CompiledFrame& frame)
{
    return static_cast<NumberClass*>(ClassClosure::builtinClass(frame.toplevel(), NumberClass::kClassId));
}

// A Number is a primitive double, so there is no object to set up; conversion is the work of
// NumberClass::call.
Atom numberConstructor(double, Atom, MethodEnv*) { return undefinedAtom; }

// Stores a double under the name that builtinName gives, boxed as an atom by the frame.
void initConstant(CompiledFrame& frame, VmObject* self, const char* name, double value)
{
    frame.initProperty(builtinName(frame, name), self->toAtom(), frame.toAtom(value));
}

// Fills in the class object's constants first and the prototype functions after them. It runs with
// the class object as receiver and needs Number to be registered already, since MIN_VALUE is asked
// from the native on that object.
Atom numberClassInit(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    initConstant(frame, self, "NaN", MathUtils::kNaN);
    frame.initProperty(builtinName(frame, "length"), self->toAtom(), intAtom(1));
    initConstant(frame, self, "NEGATIVE_INFINITY", -kInfinity);
    initConstant(frame, self, "POSITIVE_INFINITY", kInfinity);
    // Computed at run time and not taken from numeric_limits, because the answer depends on
    // whether the processor keeps subnormals.
    initConstant(frame, self, "MIN_VALUE", NumberClass::_minValue(numberClass(frame), env));
    initConstant(frame, self, "MAX_VALUE", std::numeric_limits<double>::max());
    NumberMethods::initMathConstants(frame, self);
    // The three mode constants are stored through initOwnConstant because they live in a namespace
    // of the class's own, where builtinName would not place them. Their values must match the
    // modes _convert tests.
    NumberMethods::initOwnConstant(frame, self, "DTOSTR_FIXED", intAtom(NumberClass::kFixed));
    NumberMethods::initOwnConstant(frame, self, "DTOSTR_PRECISION", intAtom(NumberClass::kPrecision));
    NumberMethods::initOwnConstant(frame, self, "DTOSTR_EXPONENTIAL", intAtom(NumberClass::kExponential));
    PrototypeFunctions prototype(frame, static_cast<ClassClosure*>(self));
    // One method id serves both names, so toLocaleString formats exactly as toString does.
    prototype.storeTwice("toString", "toLocaleString", builtin::methods::Number_closure_toString);
    prototype.store("valueOf", builtin::methods::Number_closure_valueOf);
    prototype.store("toExponential", builtin::methods::Number_closure_toExponential);
    prototype.store("toPrecision", builtin::methods::Number_closure_toPrecision);
    prototype.store("toFixed", builtin::methods::Number_closure_toFixed);
    // Must follow the last store, or functions added later would be left out of the hiding.
    prototype.hideAll();
    return undefinedAtom;
}

// The AS3 methods receive the number already unboxed as a double, so they need no receiver check;
// the prototype functions further down take an arbitrary atom and must deal with it themselves.
String* toString(double self, Atom radix, MethodEnv* env)
{
    CompiledFrame frame(env);
    return NumberMethods::toString(frame, self, radix);
}

double valueOf(double self, MethodEnv*) { return self; }

// The digit count p goes through int conversion in convert, so 2.9 counts as 2; a result outside
// 0..20 is a RangeError.
String* toFixed(double self, Atom p, MethodEnv* env)
{
    CompiledFrame frame(env);
    return NumberMethods::convert(frame, self, p, NumberClass::kFixed);
}

String* toExponential(double self, Atom p, MethodEnv* env)
{
    CompiledFrame frame(env);
    return NumberMethods::convert(frame, self, p, NumberClass::kExponential);
}

// Has its own helper instead of a plain convert call, since a missing precision must not become 0,
// which the precision mode rejects.
String* toPrecision(double self, Atom p, MethodEnv* env)
{
    CompiledFrame frame(env);
    return NumberMethods::toPrecision(frame, self, p);
}

// ---- Functions on Number.prototype ------------------------------------------------

String* prototypeToString(Atom self, Atom radix, MethodEnv* env)
{
    CompiledFrame frame(env);
    NumberClass* number = numberClass(frame);
    // Number.prototype is an object, not a number, yet must answer as 0. It is recognised by
    // identity ahead of the type check, which would throw for it, and the radix is not even
    // converted.
    if (self == number->prototype()->toAtom())
        return frame.core()->internLatin1("0");
    // Other receivers are not coerced: the string "5" gets a TypeError, not "5". throwIncompatible
    // does not return, so toNumber below sees numbers only.
    if (!isNumberAtom(self))
        NumberMethods::throwIncompatible(frame, "Number.prototype.toString");
    return NumberMethods::toString(frame, frame.toNumber(self), radix);
}

Atom prototypeValueOf(Atom self, MethodEnv* env)
{
    CompiledFrame frame(env);
    // The same special case as in prototypeToString, here with the value 0.
    if (self == numberClass(frame)->prototype()->toAtom())
        return zeroIntAtom;
    if (!isNumberAtom(self))
        NumberMethods::throwIncompatible(frame, "Number.prototype.valueOf");
    // The atom goes back as it came, without a round trip through double.
    return self;
}

// Unlike toString and valueOf, this and the two functions below convert the receiver with toNumber
// instead of rejecting values that are not numbers. The receiver is converted before p, because
// the argument is evaluated before convert runs; for objects that order can be visible to script.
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

// Converts the receiver even when p is undefined and only its plain text is wanted.
String* prototypeToPrecision(Atom self, Atom p, MethodEnv* env)
{
    CompiledFrame frame(env);
    return NumberMethods::toPrecision(frame, frame.toNumber(self), p);
}

namespace methods = builtin::methods;

// Ties each method id to its function. The static Math functions point straight at MathClass's
// natives, so a change there changes Number too. The AS3 methods and the prototype closures have
// separate ids and separate functions, because their receivers differ: a double for the first, an
// atom for the second. The class binding names double as the instance type for the same reason.
const builtin::BuiltinBindings kNumberBindings{
    {
        builtin::native<&NumberClass::_numberToString>(methods::Number_static_private__numberToString),
        builtin::native<&NumberClass::_convert>(methods::Number_static_private__convert),
        builtin::native<&NumberClass::_minValue>(methods::Number_static_private__minValue),
        builtin::native<&MathClass::abs>(methods::Number_static_abs),
        builtin::native<&MathClass::acos>(methods::Number_static_acos),
        builtin::native<&MathClass::asin>(methods::Number_static_asin),
        builtin::native<&MathClass::atan>(methods::Number_static_atan),
        builtin::native<&MathClass::ceil>(methods::Number_static_ceil),
        builtin::native<&MathClass::cos>(methods::Number_static_cos),
        builtin::native<&MathClass::exp>(methods::Number_static_exp),
        builtin::native<&MathClass::floor>(methods::Number_static_floor),
        builtin::native<&MathClass::log>(methods::Number_static_log),
        builtin::native<&MathClass::round>(methods::Number_static_round),
        builtin::native<&MathClass::sin>(methods::Number_static_sin),
        builtin::native<&MathClass::sqrt>(methods::Number_static_sqrt),
        builtin::native<&MathClass::tan>(methods::Number_static_tan),
        builtin::native<&MathClass::atan2>(methods::Number_static_atan2),
        builtin::native<&MathClass::pow>(methods::Number_static_pow),
        builtin::native<&MathClass::max>(methods::Number_static_max),
        builtin::native<&MathClass::min>(methods::Number_static_min),
        builtin::native<&MathClass::random>(methods::Number_static_random),
    },
    {
        builtin::compiled<&numberConstructor>(methods::Number_iinit),
        builtin::compiled<&numberClassInit>(methods::Number_cinit),
        builtin::compiled<&toString>(methods::Number_AS3_toString),
        builtin::compiled<&valueOf>(methods::Number_AS3_valueOf),
        builtin::compiled<&toFixed>(methods::Number_AS3_toFixed),
        builtin::compiled<&toExponential>(methods::Number_AS3_toExponential),
        builtin::compiled<&toPrecision>(methods::Number_AS3_toPrecision),
        builtin::compiled<&prototypeToString>(methods::Number_closure_toString),
        builtin::compiled<&prototypeValueOf>(methods::Number_closure_valueOf),
        builtin::compiled<&prototypeToExponential>(methods::Number_closure_toExponential),
        builtin::compiled<&prototypeToPrecision>(methods::Number_closure_toPrecision),
        builtin::compiled<&prototypeToFixed>(methods::Number_closure_toFixed),
    },
    {builtin::classBinding<&NumberClass::createClass, NumberClass, double>(builtin::classes::Number,
                                                                             builtin::kClassFlagA)},
};

} // namespace

} // namespace razuvez
