#pragma once

// For tests of what a refused allocation leaves: while a refusal is set, a
// system allocation that may fail (kSystemAllocCanFail) is refused whenever
// it answers true for the size.

#include <cstddef>

namespace TVgc {

using AllocationRefusal = bool (*)(size_t size);
void setAllocationRefusal(AllocationRefusal refusal);

} // namespace TVgc
