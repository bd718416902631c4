#pragma once

// The class object of Class: the type of every class object. Class objects
// come from class definitions only, so constructing Class is refused.

#include <cstdint>

#include "vm/builtins/ClassClosure.h"

namespace razuvez {

class ClassClass : public ClassClosure {
public:
    // The class factory of its binding.
    static ClassClosure* createClass(DispatchTable* classTable);
    explicit ClassClass(DispatchTable* classTable);

    // TypeError 1115 naming "Class$".
    Atom construct(int32_t argc, Atom* argv) override;
};

} // namespace razuvez
