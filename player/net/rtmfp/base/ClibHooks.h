#pragma once

// The allocation hooks of the embedded C code: raw storage from the player's
// own allocator, so that it counts towards the player's memory and its
// memory observer sees it. Requests up to 2016 bytes come from a size class
// and never fail (the allocator stops the process instead); larger ones
// take whole pages and may answer null. Safe from any thread.

#include <cstddef>

namespace coreplayer::rtmfp {

// A size of 0 counts as 1.
void* clibAlloc(size_t size);
// Zeroed; a product that does not fit in a size is refused with null.
void* clibCalloc(size_t count, size_t size);
// A new block with the first min(size, old size) bytes of the old one, which
// is freed; when the new block cannot be had, null, and the old block stays.
// A null block makes it a plain allocation.
void* clibRealloc(void* block, size_t size);
// A null block is ignored.
void clibFree(void* block);

} // namespace coreplayer::rtmfp
