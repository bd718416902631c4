#pragma once

// Told of the memory a collector's thread allocates and frees, so that a
// profiler (the sampler, a telemetry session) can attribute it. One observer
// per collector at most; every report runs on the collector's thread.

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

// The observer of the calling thread's active collector; null without one.
MemoryObserver* currentMemoryObserver();
// Null detaches; a second observer is refused while one is set.
bool setMemoryObserver(MemoryObserver* observer);
// For owners of memory outside the collector (FixedMalloc, lists, buffers).
void reportObjectAllocated(const void* address, size_t size);
void reportObjectFreed(const void* address, size_t size);
void reportScriptObjectCreated(const void* object, uintptr_t typeWord);
// Kept by the collectors as observers come and go.
void countObservedCollector(int32_t change);

} // namespace TVgc
