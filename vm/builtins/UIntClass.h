#pragma once

// The class object of uint: calling or constructing it gives ToUint32 of a
// value (0 without one); uint values are never objects.

#include <cstdint>

#include "vm/builtins/ClassClosure.h"

namespace razuvez {

class UIntClass : public ClassClosure {
public:
    static constexpr uint32_t kClassId = 7;

    explicit UIntClass(DispatchTable* classTable);
    // The class factory of its binding.
    static ClassClosure* createClass(DispatchTable* classTable);

    Atom call(int32_t argc, Atom* argv) override;
    Atom construct(int32_t argc, Atom* argv) override { return call(argc, argv); }
};

} // namespace razuvez
