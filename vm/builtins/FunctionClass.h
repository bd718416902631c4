#pragma once

// The class object of Function. Its prototype is an empty function whose
// delegate is Object.prototype; constructing or calling it makes another
// empty function, since function bodies given as text are not supported.
// The natives of Function's instances are here too.

#include <cstdint>

#include "vm/builtins/ClassClosure.h"

namespace razuvez {

class FunctionObject;
class MethodEnv;

class FunctionClass : public ClassClosure {
public:
    // The class factory of its binding.
    static ClassClosure* createClass(DispatchTable* classTable);
    explicit FunctionClass(DispatchTable* classTable);

    // EvalError 1066 with any argument.
    Atom construct(int32_t argc, Atom* argv) override;
    Atom call(int32_t argc, Atom* argv) override { return construct(argc, argv); }

    // A new function whose body returns undefined (Function.createEmptyFunction).
    FunctionObject* createEmptyFunction();

    // ---- Natives of Function's instances --------------------------------------

    // The declared parameters, optional ones included, the rest array not.
    static int32_t getLength(FunctionObject* self, MethodEnv* env);
    // AS3::call: the function on the receiver with the values given.
    static Atom as3Call(FunctionObject* self, Atom thisArg, const Atom* args, int32_t argc, MethodEnv* env);
    // AS3::apply: argArray null or undefined passes no values; anything but an
    // Array raises TypeError 1116.
    static Atom as3Apply(FunctionObject* self, Atom thisArg, Atom argArray, MethodEnv* env);
};

} // namespace razuvez
