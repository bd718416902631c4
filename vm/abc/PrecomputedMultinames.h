#pragma once

// Every multiname of a pool decoded once, in index order, so that compiled
// code can pass the address of entry i to the helpers. Entry 0 stays empty.

#include <cstddef>
#include <cstdint>

#include "vm/core/Multiname.h"
#include "vm/gc/GCTraceableObject.h"

namespace razuvez {

class PoolObject;

class PrecomputedMultinames : public TVgc::GCTraceableObject {
public:
    // The most entries whose 24-byte records after the first fit in 32 bits.
    static constexpr uint32_t kMaxCount = 178956971;

    // Decodes entries 1..count-1 of the pool; a larger count than kMaxCount
    // stops the process as a too-large allocation.
    static PrecomputedMultinames* create(TVgc::GC* gc, PoolObject* pool, uint32_t count);

    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    uint32_t count() const { return m_count; }
    const Multiname* at(uint32_t index) const { return &entries()[index]; }

private:
    static constexpr size_t kTraceStep = 250;

    explicit PrecomputedMultinames(uint32_t count) : m_count(count) {}

    void store(uint32_t index, const Multiname& name);

    Multiname* entries() { return reinterpret_cast<Multiname*>(this + 1); }
    const Multiname* entries() const { return reinterpret_cast<const Multiname*>(this + 1); }

    const uint32_t m_count;
};

static_assert(sizeof(Multiname) == 24, "compiled code addresses 24-byte entries");

} // namespace razuvez
