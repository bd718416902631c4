#pragma once

// The steps the script halves of Number, int, uint and Math share: the AS3
// text methods over Number's natives, the check of prototype functions on
// their receiver, and the Math constants both Math and Number carry.

#include <cstdint>

#include "vm/core/Atom.h"

namespace razuvez {

class CompiledFrame;
class String;
class VmObject;

class NumberMethods {
public:
    // Number._numberToString(x, int(radix)).
    static String* toString(CompiledFrame& frame, double x, Atom radix);
    // Number._convert(x, int(p), mode).
    static String* convert(CompiledFrame& frame, double x, Atom p, int32_t mode);
    // x's plain text when p == undefined (so also for null), else the
    // precision form.
    static String* toPrecision(CompiledFrame& frame, double x, Atom p);
    // TypeError 1004 naming the prototype function.
    [[noreturn]] static void throwIncompatible(CompiledFrame& frame, const char* function);
    // E, LN10, LN2, LOG10E, LOG2E, PI, SQRT1_2 and SQRT2 on the class object.
    static void initMathConstants(CompiledFrame& frame, VmObject* classObject);
    // A constant the class declares in a namespace of its own (private):
    // stored under the namespace its traits bind the name in.
    static void initOwnConstant(CompiledFrame& frame, VmObject* classObject, const char* name, Atom value);
};

} // namespace razuvez
