#pragma once

// The program's heap allocations, counted by a replaced operator new: a
// program that reports mallocs per call links HeapAllocationCount.cpp.

#include <cstdint>

namespace bench {

uint64_t heapAllocations();

} // namespace bench
