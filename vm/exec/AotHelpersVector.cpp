/*
 * Reads and writes elements of int, uint and double vectors by handing the vector, index and value
 * to the vector's own accessors; the frame link is not used. Reads have an unsigned and a signed
 * index form, writes an unsigned one.
 */
#include "vm/builtins/vector/DoubleVectorObject.h"
#include "vm/builtins/vector/IntVectorObject.h"
#include "vm/builtins/vector/UIntVectorObject.h"
#include "vm/exec/AotHelpers.h"

namespace razuvez {

int32_t aotIntVectorGetAtUint(AotFrameLink*, uint32_t index, IntVectorObject* vector)
{
    return IntVector::getAtUint(vector, index);
}

// The signed form lets the accessor see a negative index as such; through the unsigned form, -1
// would arrive as 4294967295.
int32_t aotIntVectorGetAtInt(AotFrameLink*, int32_t index, IntVectorObject* vector)
{
    return IntVector::getAtInt(vector, index);
}

uint32_t aotUintVectorGetAtUint(AotFrameLink*, uint32_t index, UIntVectorObject* vector)
{
    return UintVector::getAtUint(vector, index);
}

uint32_t aotUintVectorGetAtInt(AotFrameLink*, int32_t index, UIntVectorObject* vector)
{
    return UintVector::getAtInt(vector, index);
}

double aotDoubleVectorGetAtUint(AotFrameLink*, uint32_t index, DoubleVectorObject* vector)
{
    return DoubleVector::getAtUint(vector, index);
}

double aotDoubleVectorGetAtInt(AotFrameLink*, int32_t index, DoubleVectorObject* vector)
{
    return DoubleVector::getAtInt(vector, index);
}

// A signed index converts to unsigned at the call, so the accessor cannot tell -1 from 4294967295.
void aotIntVectorSet(AotFrameLink*, uint32_t index, IntVectorObject* vector, int32_t value)
{
    IntVector::setAt(vector, index, value);
}

void aotUintVectorSet(AotFrameLink*, uint32_t index, UIntVectorObject* vector, uint32_t value)
{
    UintVector::setAt(vector, index, value);
}

void aotDoubleVectorSet(AotFrameLink*, uint32_t index, DoubleVectorObject* vector, double value)
{
    DoubleVector::setAt(vector, index, value);
}

} // namespace razuvez
