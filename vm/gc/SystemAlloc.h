#pragma once

// The C-library allocation of the VM, with one retry after the page heap has
// asked its listeners to free memory.

#include <cstddef>

namespace TVgc {

enum SystemAllocFlags : int {
    kSystemAllocZero = 1,     // the memory reads as zero
    kSystemAllocCanFail = 2,  // null instead of the out-of-memory path
};

// Without kSystemAllocCanFail the answer is never null: a failure that freeing
// memory cannot mend ends in the out-of-memory abort.
void* systemAlloc(size_t size, int flags = 0);
void systemFree(void* pointer);
void systemFreeNonNull(void* pointer);

// Without the retry: for code that must not ask the page heap's listeners to
// free memory (telemetry, the sampler). A failure that is not allowed aborts
// for out of memory.
void* systemAllocOrAbort(size_t size, bool mayFail);

} // namespace TVgc
