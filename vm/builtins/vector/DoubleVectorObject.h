#pragma once

// The native instance of Vector.<Number>: 64-bit double elements.

#include <cstdint>

#include "vm/builtins/vector/NumericVectorObject.h"

namespace razuvez {

class DoubleVectorObject final : public NumericVectorObject<double> {
public:
    DoubleVectorObject(DispatchTable* dispatchTable, VmObject* delegate)
        : NumericVectorObject(dispatchTable, delegate)
    {
    }
};

// The name compiled code and its helpers use for the typed element access.
using DoubleVector = DoubleVectorObject;

} // namespace razuvez
