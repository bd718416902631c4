#pragma once

// The native instance of Vector.<int>: 32-bit signed elements.

#include <cstdint>

#include "vm/builtins/vector/NumericVectorObject.h"

namespace razuvez {

class IntVectorObject final : public NumericVectorObject<int32_t> {
public:
    IntVectorObject(DispatchTable* dispatchTable, VmObject* delegate) : NumericVectorObject(dispatchTable, delegate) {}
};

// The name compiled code and its helpers use for the typed element access.
using IntVector = IntVectorObject;

} // namespace razuvez
