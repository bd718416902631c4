#pragma once

// The class object of each of Error's standard subclasses (DefinitionError
// to ArgumentError): an error class whose prototype is a plain object that
// delegates to Error's prototype.

#include "vm/builtins/ErrorClass.h"

namespace razuvez {

class NativeErrorClass : public ErrorClass {
public:
    explicit NativeErrorClass(DispatchTable* classTable);

    // The class factory of every standard subclass.
    static ClassClosure* createClass(DispatchTable* classTable);
};

} // namespace razuvez
