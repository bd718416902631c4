#include "vm/gc/ListData.h"

#include <cstdlib>
#include <new>

#include "vm/gc/FixedMalloc.h"
#include "vm/gc/GC.h"
#include "vm/gc/GCHeap.h"

namespace TVgc {

ListData* ListData::create(GC* gc, uint32_t capacity, size_t entrySize)
{
    FixedMalloc* allocator = FixedMalloc::instance();
    void* block = allocator->alloc(entrySize * (size_t(capacity) + 1), FixedMalloc::kZero);
    ListData* data = new (block) ListData();
    if (gc)
        gc->addDependentMemory(data->blockSize(), kDependentMemoryKind);
    return data;
}

void ListData::release(GC* gc, ListData* data)
{
    if (gc)
        gc->removeDependentMemory(data->blockSize(), kDependentMemoryKind);
    FixedMalloc::instance()->free(data);
}

size_t ListData::blockSize() const
{
    return FixedMalloc::instance()->size(this);
}

// Nothing is printed: the process may be under attack, and a report would
// only run more code on corrupted memory.
void ListData::failLengthCheck()
{
    std::abort();
}

void ListData::failTooLarge()
{
    GCHeap::failTooLarge();
}

} // namespace TVgc
