#pragma once

// The class object of Boolean: calling or constructing it gives a primitive
// boolean (false without a value); booleans are never objects.

#include <cstdint>

#include "vm/builtins/ClassClosure.h"

namespace razuvez {

class BooleanClass : public ClassClosure {
public:
    static constexpr uint32_t kClassId = 4;

    explicit BooleanClass(DispatchTable* classTable);
    // The class factory of its binding.
    static ClassClosure* createClass(DispatchTable* classTable);

    Atom call(int32_t argc, Atom* argv) override { return construct(argc, argv); }
    Atom construct(int32_t argc, Atom* argv) override;
};

} // namespace razuvez
