#pragma once

// The class object of Number: calling or constructing it converts a value to
// a number (0 without one); its private natives write numbers as text.

#include <cstdint>

#include "vm/builtins/ClassClosure.h"

namespace razuvez {

class MethodEnv;
class String;

class NumberClass : public ClassClosure {
public:
    static constexpr uint32_t kClassId = 5;
    // The modes of _convert.
    static constexpr int32_t kFixed = 1;
    static constexpr int32_t kPrecision = 2;
    static constexpr int32_t kExponential = 3;

    explicit NumberClass(DispatchTable* classTable);
    // The class factory of its binding.
    static ClassClosure* createClass(DispatchTable* classTable);

    Atom call(int32_t argc, Atom* argv) override;
    Atom construct(int32_t argc, Atom* argv) override { return call(argc, argv); }

    // ---- Natives (the receiver is the Number class object) -------------------
    // RangeError 1002 for a precision outside 1..21 (precision mode) or
    // 0..20 (fixed and exponential).
    static String* _convert(NumberClass* self, double x, int32_t precision, int32_t mode, MethodEnv* env);
    // RangeError 1003 for a radix outside 2..36, unless the text needs no
    // radix (radix 10, NaN, infinities).
    static String* _numberToString(NumberClass* self, double x, int32_t radix, MethodEnv* env);
    // The smallest subnormal, or the smallest normal where subnormals flush
    // to zero.
    static double _minValue(NumberClass* self, MethodEnv* env);
};

} // namespace razuvez
