/*
 * Passes memory reports on to the observer of a collector, found through the calling thread for
 * plain allocations and through the given collector for container memory.
 */
#include "vm/gc/MemoryObserver.h"

#include "vm/gc/GC.h"

namespace TVgc {

std::atomic<int32_t> observed::collectors{0};

MemoryObserver* currentMemoryObserver()
{
    // A nonzero count only says that some collector is observed, so the current one may still have
    // no observer and the result may still be null.
    if (observed::collectors.load(std::memory_order_relaxed) == 0)
        return nullptr;
    GC* gc = GC::currentCollector();
    return gc ? gc->memoryObserver() : nullptr;
}

bool setMemoryObserver(MemoryObserver* observer)
{
    GC* gc = GC::currentCollector();
    return gc && gc->setMemoryObserver(observer);
}

void observed::objectAllocated(const void* address, size_t size)
{
    if (MemoryObserver* observer = currentMemoryObserver())
        observer->objectAllocated(address, size);
}

void observed::objectFreed(const void* address, size_t size)
{
    if (MemoryObserver* observer = currentMemoryObserver())
        observer->objectFreed(address, size);
}

void observed::scriptObjectCreated(const void* object, uintptr_t typeWord)
{
    if (MemoryObserver* observer = currentMemoryObserver())
        observer->scriptObjectCreated(object, typeWord);
}

void observed::ownedMemory(GC* gc, const void* list, const void* block)
{
    // gc must not be null here; the inline wrapper in the header checks it before calling.
    if (MemoryObserver* observer = gc->memoryObserver())
        observer->ownedMemoryReported(list, block);
}

void observed::dependentTable(GC* gc, const void* table, const void* entries)
{
    if (MemoryObserver* observer = gc->memoryObserver())
        observer->dependentTableAllocated(table, entries);
}

} // namespace TVgc
