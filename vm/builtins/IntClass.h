#pragma once

// The class object of int: calling or constructing it gives ToInt32 of a
// value (0 without one); int values are never objects.

#include <cstdint>

#include "vm/builtins/ClassClosure.h"

namespace razuvez {

class IntClass : public ClassClosure {
public:
    static constexpr uint32_t kClassId = 6;

    explicit IntClass(DispatchTable* classTable);
    // The class factory of its binding.
    static ClassClosure* createClass(DispatchTable* classTable);

    Atom call(int32_t argc, Atom* argv) override;
    Atom construct(int32_t argc, Atom* argv) override { return call(argc, argv); }
};

} // namespace razuvez
