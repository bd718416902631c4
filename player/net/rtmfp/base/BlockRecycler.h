#pragma once

// Storage of the library's objects. A flow makes and drops a few small
// objects for every packet (fragments, ranges, map entries, timers); each
// thread keeps the blocks its objects left, by 16-byte size class up to 256
// bytes and at most 512 a class, and hands them to the next object of the
// class instead of the heap. Larger blocks, and every block once the
// thread's store has been emptied at its exit, go to the heap at once. All
// blocks come from the global operator new, so a block may be freed on any
// thread. Under the address sanitizer a kept block is poisoned until it is
// handed out again.

#include <cstddef>

namespace coreplayer::rtmfp {

void* takeBlock(size_t size);
// size is the one the block was taken for.
void giveBackBlock(void* block, size_t size);

} // namespace coreplayer::rtmfp
