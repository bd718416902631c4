/*
 * Carries out the number formatting and constant setup that several class scripts share. The text
 * methods convert their script arguments to int32 and pass them to NumberClass's natives, which do
 * the range checks and throw. The constant methods write straight to the class object they are
 * given.
 */
#include "vm/builtins/NumberMethods.h"

#include "vm/abc/Traits.h"
#include "vm/abc/TraitsBindings.h"
#include "vm/builtins/NumberClass.h"
#include "vm/core/MultinameHashtable.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/builtins/PrototypeFunctions.h"
#include "vm/exec/CompiledFrame.h"

namespace razuvez {

namespace {

constexpr int32_t kErrIncompatibleReceiver = 1004;

// The natives want the Number class object as receiver, whichever class's method is running, so it
// is looked up here and not taken from the caller.
NumberClass* numberClass(const CompiledFrame& frame)
{
    return static_cast<NumberClass*>(ClassClosure::builtinClass(frame.toplevel(), NumberClass::kClassId));
}

struct MathConstant {
    const char* name;
    double value;
};

// Name and value pairs that initMathConstants walks; an entry added here appears on every class
// object passed to it.
constexpr MathConstant kMathConstants[] = {
    {"E", 2.718281828459045},      {"LN10", 2.302585092994046},     {"LN2", 0.6931471805599453},
    {"LOG10E", 0.4342944819032518}, {"LOG2E", 1.4426950408889634}, {"PI", 3.141592653589793},
    {"SQRT1_2", 0.7071067811865476}, {"SQRT2", 1.4142135623730951},
};

} // namespace

String* NumberMethods::toString(CompiledFrame& frame, double x, Atom radix)
{
    return NumberClass::_numberToString(numberClass(frame), x, frame.toInt32(radix), frame.env());
}

String* NumberMethods::convert(CompiledFrame& frame, double x, Atom p, int32_t mode)
{
    return NumberClass::_convert(numberClass(frame), x, frame.toInt32(p), mode, frame.env());
}

String* NumberMethods::toPrecision(CompiledFrame& frame, double x, Atom p)
{
    // Tested before conversion: undefined would turn into 0 and raise the RangeError. So 123.456
    // with no precision stays "123.456", while precision 4 gives "123.5".
    if (isNullOrUndefined(p))
        return frame.core()->doubleToString(x);
    return convert(frame, x, p, NumberClass::kPrecision);
}

void NumberMethods::throwIncompatible(CompiledFrame& frame, const char* function)
{
    frame.throwError(Toplevel::kTypeErrorClass, kErrIncompatibleReceiver, frame.core()->internLatin1(function));
}

void NumberMethods::initOwnConstant(CompiledFrame& frame, VmObject* classObject, const char* name, Atom value)
{
    String* key = frame.core()->internCString(name);
    Namespace* ns = nullptr;
    // Looks up the namespace the class's traits bind the name in and puts it in ns. The class must
    // declare the name, since the result is not checked.
    classObject->traits()->getBindings()->names().getName(key, ns);
    frame.initProperty(Multiname(ns, key), classObject->toAtom(), value);
}

void NumberMethods::initMathConstants(CompiledFrame& frame, VmObject* classObject)
{
    for (const MathConstant& constant : kMathConstants)
        frame.initProperty(builtinName(frame, constant.name), classObject->toAtom(), frame.toAtom(constant.value));
}

} // namespace razuvez
