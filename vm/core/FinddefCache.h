#pragma once

// The global objects that define the names of one loaded block, one slot per
// precomputed multiname of its pool: compiled code finds a global definition
// by loading its slot and asks for the lookup only while the slot is empty.

#include <cstddef>
#include <cstdint>

#include "vm/gc/GCTraceableObject.h"

namespace razuvez {

class VmObject;

class FinddefCache : public TVgc::GCTraceableObject {
public:
    static FinddefCache* create(TVgc::GC* gc, uint32_t count);
    ~FinddefCache() override;
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    uint32_t count() const { return m_count; }
    VmObject** slot(uint32_t index) { return &slots()[index]; }
    bool holds(VmObject* const* slot) const { return slot >= slots() && slot < slots() + m_count; }
    // The index of a slot of this cache.
    uint32_t indexOf(VmObject* const* slot) const { return uint32_t(slot - slots()); }
    // Counted, so that the definition outlives the cache's reads.
    void store(VmObject** slot, VmObject* definition);

private:
    static constexpr size_t kTraceStep = 250;

    explicit FinddefCache(uint32_t count) : m_count(count) {}

    VmObject** slots() { return reinterpret_cast<VmObject**>(this + 1); }
    VmObject* const* slots() const { return reinterpret_cast<VmObject* const*>(this + 1); }

    const uint32_t m_count;
};

} // namespace razuvez
