#include "vm/gc/MemoryObserver.h"

#include <atomic>

#include "vm/gc/GC.h"

namespace TVgc {

namespace {

// Collectors that have an observer, so that reports cost one load while
// nobody observes.
std::atomic<int32_t> s_observedCollectors{0};

} // namespace

void countObservedCollector(int32_t change)
{
    s_observedCollectors.fetch_add(change, std::memory_order_relaxed);
}

MemoryObserver* currentMemoryObserver()
{
    if (s_observedCollectors.load(std::memory_order_relaxed) == 0)
        return nullptr;
    GC* gc = GC::currentCollector();
    return gc ? gc->memoryObserver() : nullptr;
}

bool setMemoryObserver(MemoryObserver* observer)
{
    GC* gc = GC::currentCollector();
    return gc && gc->setMemoryObserver(observer);
}

void reportObjectAllocated(const void* address, size_t size)
{
    if (MemoryObserver* observer = currentMemoryObserver())
        observer->objectAllocated(address, size);
}

void reportObjectFreed(const void* address, size_t size)
{
    if (MemoryObserver* observer = currentMemoryObserver())
        observer->objectFreed(address, size);
}

void reportScriptObjectCreated(const void* object, uintptr_t typeWord)
{
    if (MemoryObserver* observer = currentMemoryObserver())
        observer->scriptObjectCreated(object, typeWord);
}

} // namespace TVgc
