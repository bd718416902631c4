/*
 * Stores list and dependent table reports in separate vectors, so a test can check their number,
 * order and pointers, while the object callbacks do nothing.
 */
#pragma once

#include <vector>

#include "vm/gc/MemoryObserver.h"

namespace TVgc {

// Keeps the container reports it hears, in order; not a sampler.
class RecordingMemoryObserver : public MemoryObserver {
public:
    // Both pointers are kept only for comparison; memory is null when a list reports its end.
    struct Report {
        const void* owner;
        const void* memory;
    };

    bool samplesCallStack() const override { return false; }
    void objectAllocated(const void*, size_t) override {}
    void objectFreed(const void*, size_t) override {}
    void scriptObjectCreated(const void*, uintptr_t) override {}
    void ownedMemoryReported(const void* list, const void* block) override { lists.push_back({list, block}); }
    void dependentTableAllocated(const void* table, const void* entries) override
    {
        tables.push_back({table, entries});
    }

    std::vector<Report> lists;
    std::vector<Report> tables;
};

} // namespace TVgc
