#pragma once

// Told of the memory a collector's thread allocates and frees, so that a
// profiler (the sampler, a telemetry session) can attribute it. One observer
// per collector at most; every report runs on the collector's thread.

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace TVgc {

// The type word of a string, which has no type object of its own.
constexpr uintptr_t kStringTypeWord = 1;

class GC;

class MemoryObserver {
public:
    // Whether the observer samples the call stack (a sampler does; a session
    // that only totals memory does not): an allocation then takes the stack
    // samples due before it is reported.
    virtual bool samplesCallStack() const = 0;
    virtual void objectAllocated(const void* address, size_t size) = 0;
    virtual void objectFreed(const void* address, size_t size) = 0;
    // After the object's allocation was reported. typeWord: the object's
    // type (a collector object), or a tag in the low bits for objects that
    // have none (1 for strings).
    virtual void scriptObjectCreated(const void* object, uintptr_t typeWord) = 0;
    // Memory a container holds beside its own block, told as it changes, for
    // observers that total memory by owner (the sampler ignores both). A list
    // (its header) took a new block of entries; null: it holds none any more.
    virtual void ownedMemoryReported(const void* list, const void* block) {}
    // A hash table took a new entry array; null: it holds none any more.
    virtual void dependentTableAllocated(const void* table, const void* entries) {}

protected:
    ~MemoryObserver() = default;
};

namespace observed {
// Collectors that have an observer, so that reports cost one load while
// nobody observes.
extern std::atomic<int32_t> collectors;
void objectAllocated(const void* address, size_t size);
void objectFreed(const void* address, size_t size);
void scriptObjectCreated(const void* object, uintptr_t typeWord);
void ownedMemory(GC* gc, const void* list, const void* block);
void dependentTable(GC* gc, const void* table, const void* entries);
} // namespace observed

// The observer of the calling thread's active collector; null without one.
MemoryObserver* currentMemoryObserver();
// Null detaches; a second observer is refused while one is set.
bool setMemoryObserver(MemoryObserver* observer);

// For owners of memory outside the collector (FixedMalloc, lists, buffers).
inline void reportObjectAllocated(const void* address, size_t size)
{
    if (observed::collectors.load(std::memory_order_relaxed) != 0) [[unlikely]]
        observed::objectAllocated(address, size);
}

inline void reportObjectFreed(const void* address, size_t size)
{
    if (observed::collectors.load(std::memory_order_relaxed) != 0) [[unlikely]]
        observed::objectFreed(address, size);
}

inline void reportScriptObjectCreated(const void* object, uintptr_t typeWord)
{
    if (observed::collectors.load(std::memory_order_relaxed) != 0) [[unlikely]]
        observed::scriptObjectCreated(object, typeWord);
}

// To the observer of the container's collector; nothing without one.
inline void reportOwnedMemory(GC* gc, const void* list, const void* block)
{
    if (gc && observed::collectors.load(std::memory_order_relaxed) != 0) [[unlikely]]
        observed::ownedMemory(gc, list, block);
}

inline void reportDependentTable(GC* gc, const void* table, const void* entries)
{
    if (gc && observed::collectors.load(std::memory_order_relaxed) != 0) [[unlikely]]
        observed::dependentTable(gc, table, entries);
}

} // namespace TVgc
