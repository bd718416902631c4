#pragma once

// The class object of Error and the base of the native error classes: the
// way native code raises a script error of a given class. Calling an error
// class as a function constructs an error, as `new` does.

#include <cstdint>

#include "vm/builtins/ClassClosure.h"

namespace razuvez {

class DispatchTable;
class MethodEnv;
class String;
class VmCore;

class ErrorClass : public ClassClosure {
public:
    // Error's own class object, whose prototype is an Error object that
    // delegates to Object's prototype.
    explicit ErrorClass(DispatchTable* classTable);

    // The class factory of Error.
    static ClassClosure* createClass(DispatchTable* classTable);

    Atom call(int32_t argc, Atom* argv) override;

    // Throws a new instance of this class with the message of the id, whose
    // "%1" to "%3" the arguments fill (a null one with nothing), and the id.
    [[noreturn]] void throwError(int32_t id, String* arg1 = nullptr, String* arg2 = nullptr,
                                 String* arg3 = nullptr);

    // Error/getErrorMessage: the core's message for the id.
    String* getErrorMessage(int32_t id);

    // The text that Error.throwError raises: each "%1" to "%6" replaced by
    // the value of its position converted to a string, or by nothing when
    // there are fewer values; "%0" and "%7" to "%9" vanish.
    static String* fillPlaceholders(VmCore* core, String* text, const Atom* values, int32_t count);

    // ---- Natives (the receiver is the class object) --------------------------
    static String* nativeGetErrorMessage(ClassClosure* self, int32_t id, MethodEnv* env);

protected:
    // The prototype is a plain object, as those of the subclasses are.
    struct PlainPrototype {};
    ErrorClass(DispatchTable* classTable, PlainPrototype);
};

} // namespace razuvez
