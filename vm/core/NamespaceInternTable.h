#pragma once

// The core's one canonical Namespace per (URI, kind, API version), so that
// namespaces compare by pointer. Open addressing over a power-of-two array of
// slots from the system allocator, each empty or an interned namespace held
// with a counted reference; no tombstones. Before each sweep the entries the
// mark did not reach are dropped and the survivors re-placed in the same
// array, so that the table keeps nothing alive by itself and never needs
// memory to stay consistent.

#include <cstdint>

#include "vm/gc/PresweepListener.h"

namespace TVgc {
class GC;
}

namespace razuvez {

class Namespace;

class NamespaceInternTable {
public:
    static constexpr uint32_t kInitialCapacity = 1024;
    static constexpr uint32_t kMaxCapacity = 0x1FFFFFFF;

    explicit NamespaceInternTable(TVgc::GC* gc);
    ~NamespaceInternTable();
    NamespaceInternTable(const NamespaceInternTable&) = delete;
    NamespaceInternTable& operator=(const NamespaceInternTable&) = delete;

    // The interned namespace with ns's URI, kind and version: ns itself when
    // there was none. A namespace that cannot be interned is its own answer.
    Namespace* intern(Namespace* ns);
    // Without entering anything or growing; null when missing.
    Namespace* find(uintptr_t uriAndKind, int32_t apiVersion) const;

    // The presweep pass.
    void dropUnmarked();

    uint32_t capacity() const { return m_capacity; }
    uint32_t liveCount() const { return m_live; }

private:
    uint32_t findSlot(uintptr_t uriAndKind, int32_t apiVersion) const;
    void growIfNeeded();
    void rehash(uint32_t newCapacity);
    void replaceInPlace();

    Namespace** m_slots;
    uint32_t m_capacity = kInitialCapacity;
    uint32_t m_live = 0;
    TVgc::PresweepListener<NamespaceInternTable> m_sweepListener;
};

} // namespace razuvez
