#include "player/net/rtmfp/base/ClibHooks.h"

#include <cstring>
#include <limits>

#include "vm/gc/FixedMalloc.h"

namespace coreplayer::rtmfp {
namespace {

using TVgc::FixedMalloc;

// Only whole-page requests may fail; a size the page heap can never give is
// a failure of that kind too, not a reason to stop the process.
void* allocate(size_t size, int flags)
{
    if (size == 0)
        size = 1;
    if (size > FixedMalloc::kMaxLargeSize)
        return nullptr;
    if (size > FixedMalloc::kMaxSmallSize)
        flags |= FixedMalloc::kCanFail;
    return FixedMalloc::instance()->alloc(size, flags);
}

} // namespace

void* clibAlloc(size_t size) { return allocate(size, 0); }

void* clibCalloc(size_t count, size_t size)
{
    if (size != 0 && count > std::numeric_limits<size_t>::max() / size)
        return nullptr;
    return allocate(count * size, FixedMalloc::kZero);
}

void* clibRealloc(void* block, size_t size)
{
    if (!block)
        return clibAlloc(size);
    FixedMalloc* allocator = FixedMalloc::instance();
    const size_t oldSize = allocator->size(block);
    void* grown = allocate(size, 0);
    if (!grown)
        return nullptr;
    std::memcpy(grown, block, oldSize < size ? oldSize : size);
    allocator->free(block);
    return grown;
}

void clibFree(void* block)
{
    if (block)
        FixedMalloc::instance()->free(block);
}

} // namespace coreplayer::rtmfp
