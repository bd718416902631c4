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

class MemoryObserver {
public:
    virtual void objectAllocated(const void* address, size_t size) = 0;
    virtual void objectFreed(const void* address, size_t size) = 0;
    // After the object's allocation was reported. typeWord: the object's
    // type (a collector object), or a tag in the low bits for objects that
    // have none (1 for strings).
    virtual void scriptObjectCreated(const void* object, uintptr_t typeWord) = 0;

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

} // namespace TVgc
