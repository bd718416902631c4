#pragma once

// Blocks at a chosen alignment from the C-library allocation: the raw
// address the block came from is kept in the 8 bytes before the aligned one.

#include <cstddef>

namespace coreplayer {

// alignment: a power of two (0 counts as 1). Totals above 0xfffffffe bytes
// take the allocation-limit abort.
void* allocAligned(size_t alignment, size_t size);
// Nothing for null.
void freeAligned(void* block);

} // namespace coreplayer
