/*
 * Puts the VM's failure policy around the platform's malloc and free. systemAlloc either returns
 * null on failure or asks the heap to free memory and tries again, as its flags say;
 * systemAllocOrAbort bypasses both the refusal hook and the heap.
 */
#include "vm/gc/SystemAlloc.h"

#include "vm/gc/AllocationRefusal.h"
#include "vm/gc/GCHeap.h"
#include "vm/platform/VmAllocation.h"

#include <atomic>
#include <cstring>

namespace TVgc {

namespace {

std::atomic<AllocationRefusal> refusalHook{nullptr};

} // namespace

void setAllocationRefusal(AllocationRefusal refusal)
{
    refusalHook.store(refusal);
}

void* systemAlloc(size_t size, int flags)
{
    // The hook is asked only when the caller accepts null, so a refusal cannot reach code that
    // relies on getting memory.
    if (flags & kSystemAllocCanFail) {
        if (const AllocationRefusal refuse = refusalHook.load(); refuse && refuse(size))
            return nullptr;
    }
    void* memory = razuvez::vmMalloc(size);
    for (int attempt = 0; !memory; ++attempt) {
        if (flags & kSystemAllocCanFail)
            return nullptr;
        // Without a heap there are no listeners to free memory, so a retry would gain nothing.
        GCHeap* heap = GCHeap::instance();
        if (!heap)
            GCHeap::abortOutOfMemory();
        // Frees memory through the heap's listeners the first time, aborts the next.
        heap->systemAllocFailed(size, attempt);
        memory = razuvez::vmMalloc(size);
    }
    if (flags & kSystemAllocZero)
        std::memset(memory, 0, size);
    return memory;
}

void systemFree(void* pointer)
{
    razuvez::vmFree(pointer);
}

void systemFreeNonNull(void* pointer)
{
    if (pointer)
        razuvez::vmFree(pointer);
}

void* systemAllocOrAbort(size_t size, bool mayFail)
{
    void* memory = razuvez::vmMalloc(size);
    if (!memory && !mayFail)
        GCHeap::abortOutOfMemory();
    return memory;
}

} // namespace TVgc
