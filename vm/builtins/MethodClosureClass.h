#pragma once

// The class object of the private class MethodClosure: the type of the
// functions that bind a method to the receiver it was read from. Its
// prototype is an empty function; its instances are made by the VM only.

#include "vm/builtins/ClassClosure.h"

namespace razuvez {

class MethodClosureClass : public ClassClosure {
public:
    // The class factory of its binding.
    static ClassClosure* createClass(DispatchTable* classTable);
    explicit MethodClosureClass(DispatchTable* classTable);
};

} // namespace razuvez
