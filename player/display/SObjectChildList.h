#pragma once

// The children of a container in script order, kept between changes so
// that indexed child access does not walk the chain each time. The entries
// live in a collector array of their own, which the record reaches.

#include <cstdint>

#include "vm/gc/GCFinalizedObject.h"

namespace coreplayer {

class SObject;

class SObjectChildList : public TVgc::GCFinalizedObject {
public:
    static constexpr uint32_t kAllocFlags = TVgc::GC::Zero | TVgc::GC::ContainsPointers;
    static constexpr int32_t kInitialCapacity = 2;

    SObjectChildList() = default;
    ~SObjectChildList() override = default;

    void clear() { m_count = 0; }
    void append(SObject* child);
    // The entries from index on move up one for the child.
    void insert(int32_t index, SObject* child);
    // The entry at index leaves; those after it move down one.
    void erase(int32_t index);
    // The child's index, -1 when it is not listed.
    int32_t indexOf(const SObject* child) const;
    int32_t count() const { return m_count; }
    SObject* const* entries() const { return m_entries; }

private:
    void grow();

    SObject** m_entries = nullptr;
    int32_t m_count = 0;
    int32_t m_capacity = 0;
};

} // namespace coreplayer
