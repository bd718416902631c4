#pragma once

// The class object of Error and the base of the native error classes: the
// way native code raises a script error of a given class.

#include <cstdint>

#include "vm/builtins/ClassClosure.h"

namespace razuvez {

class DispatchTable;
class String;

class ErrorClass : public ClassClosure {
public:
    explicit ErrorClass(DispatchTable* classTable);

    // Throws a new instance of this class with the message of the id, whose
    // "%1" to "%3" the arguments fill (a null one with nothing), and the id.
    [[noreturn]] void throwError(int32_t id, String* arg1 = nullptr, String* arg2 = nullptr,
                                 String* arg3 = nullptr);

    // Error/getErrorMessage: the core's message for the id.
    String* getErrorMessage(int32_t id);
};

} // namespace razuvez
