#pragma once

// The native instance of Vector.<uint>: 32-bit unsigned elements.

#include <cstdint>

#include "vm/builtins/vector/NumericVectorObject.h"

namespace razuvez {

class UIntVectorObject final : public NumericVectorObject<uint32_t> {
public:
    UIntVectorObject(DispatchTable* dispatchTable, VmObject* delegate) : NumericVectorObject(dispatchTable, delegate) {}
};

// The name compiled code and its helpers use for the typed element access.
using UintVector = UIntVectorObject;

} // namespace razuvez
