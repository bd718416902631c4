#include "vm/gc/TracedListData.h"

#include <cstdlib>

#include "vm/gc/GCHeap.h"

namespace TVgc {

void* TracedListData::allocateBlock(GC* gc, uint32_t capacity)
{
    return gc->allocate((size_t(capacity) + kHeaderWords) * sizeof(uintptr_t), kAllocFlags);
}

uint32_t TracedListData::tracedLength() const
{
    const uint32_t length = m_guard ^ hardeningCookie();
    if (length > capacity())
        failLengthCheck();
    return length;
}

// Nothing is printed: the process may be under attack, and a report would
// only run more code on corrupted memory.
void TracedListData::failLengthCheck()
{
    std::abort();
}

void TracedListData::failTooLarge()
{
    GCHeap::failTooLarge();
}

} // namespace TVgc
