#pragma once

// The class object of String: calling or constructing it gives a primitive
// string (the empty string without a value); strings are never objects. Its
// natives work on the receiver string through StringNatives.

#include <cstdint>

#include "vm/builtins/ClassClosure.h"

namespace razuvez {

class StringClass : public ClassClosure {
public:
    static constexpr uint32_t kClassId = 8;

    explicit StringClass(DispatchTable* classTable);
    // The class factory of its binding.
    static ClassClosure* createClass(DispatchTable* classTable);

    Atom call(int32_t argc, Atom* argv) override { return construct(argc, argv); }
    Atom construct(int32_t argc, Atom* argv) override;
};

} // namespace razuvez
