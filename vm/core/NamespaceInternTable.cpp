#include "vm/core/NamespaceInternTable.h"

#include "vm/core/Namespace.h"
#include "vm/gc/GC.h"
#include "vm/gc/GCHeap.h"
#include "vm/gc/SystemAlloc.h"

namespace razuvez {

namespace {

// While the slots are re-placed, bit 0 marks an entry that is not yet in its
// final slot.
constexpr uintptr_t kUnplaced = 1;

Namespace** allocateSlots(uint32_t capacity)
{
    if (capacity > NamespaceInternTable::kMaxCapacity)
        TVgc::GCHeap::failTooLarge();
    return static_cast<Namespace**>(TVgc::systemAlloc(size_t(capacity) * sizeof(Namespace*), TVgc::kSystemAllocZero));
}

uint32_t startSlot(uintptr_t uriAndKind, uint32_t capacity)
{
    return uint32_t(uriAndKind >> 3) & (capacity - 1) & 0x7FFFFFFF;
}

Namespace* namespaceOf(uintptr_t word) { return reinterpret_cast<Namespace*>(word & ~kUnplaced); }

bool isMarked(const Namespace* ns) { return *TVgc::GC::bitsOf(ns) & TVgc::ObjectBits::Mark; }

} // namespace

NamespaceInternTable::NamespaceInternTable(TVgc::GC* gc)
    : m_slots(allocateSlots(kInitialCapacity)), m_sweepListener(gc, this)
{
}

NamespaceInternTable::~NamespaceInternTable()
{
    for (uint32_t i = 0; i < m_capacity; ++i) {
        if (Namespace* ns = m_slots[i])
            ns->decrementRef();
    }
    TVgc::systemFree(m_slots);
}

// Triangular probing (steps 7, 8, 9, ...) reaches every slot of a power-of-two
// table; the answer is the namespace's slot or the empty one that ends its chain.
uint32_t NamespaceInternTable::findSlot(uintptr_t uriAndKind, int32_t apiVersion) const
{
    const uint32_t mask = m_capacity - 1;
    uint32_t slot = startSlot(uriAndKind, m_capacity);
    for (uint32_t step = 7;; ++step) {
        const Namespace* ns = m_slots[slot];
        if (!ns || (ns->uriAndKind() == uriAndKind && ns->apiVersion() == apiVersion))
            return slot;
        slot = (slot + step) & mask;
    }
}

Namespace* NamespaceInternTable::intern(Namespace* ns)
{
    if (!ns->isInternable())
        return ns;
    growIfNeeded();
    const uint32_t slot = findSlot(ns->uriAndKind(), ns->apiVersion());
    if (Namespace* found = m_slots[slot])
        return found;
    ns->incrementRef();
    m_slots[slot] = ns;
    ++m_live;
    return ns;
}

Namespace* NamespaceInternTable::find(uintptr_t uriAndKind, int32_t apiVersion) const
{
    return m_slots[findSlot(uriAndKind, apiVersion)];
}

void NamespaceInternTable::growIfNeeded()
{
    if (uint64_t(m_live) * 5 >= uint64_t(m_capacity) * 4)
        rehash(m_capacity * 2);
}

void NamespaceInternTable::rehash(uint32_t newCapacity)
{
    Namespace** old = m_slots;
    const uint32_t oldCapacity = m_capacity;
    m_slots = allocateSlots(newCapacity);
    m_capacity = newCapacity;
    for (uint32_t i = 0; i < oldCapacity; ++i) {
        if (Namespace* ns = old[i])
            m_slots[findSlot(ns->uriAndKind(), ns->apiVersion())] = ns;
    }
    TVgc::systemFree(old);
}

// Without tombstones a cleared slot would cut the probe chains that pass
// through it, so the survivors are placed again. That happens in the same
// array: a sweep must not depend on memory being available.
void NamespaceInternTable::dropUnmarked()
{
    bool cleared = false;
    for (uint32_t i = 0; i < m_capacity; ++i) {
        Namespace* ns = m_slots[i];
        if (!ns || isMarked(ns))
            continue;
        m_slots[i] = nullptr;
        --m_live;
        ns->decrementRef();
        cleared = true;
    }
    if (cleared)
        replaceInPlace();
}

// Every entry is first marked unplaced. Each unplaced entry is then taken out
// and probed for from its start slot: placed entries are passed, an empty slot
// takes it, and an unplaced one is displaced by it and probed for in turn.
// A placed entry never moves again and its chain holds only placed entries,
// so the result is a table that inserting the survivors afresh could give.
void NamespaceInternTable::replaceInPlace()
{
    uintptr_t* words = reinterpret_cast<uintptr_t*>(m_slots);
    for (uint32_t i = 0; i < m_capacity; ++i) {
        if (words[i])
            words[i] |= kUnplaced;
    }
    const uint32_t mask = m_capacity - 1;
    for (uint32_t i = 0; i < m_capacity; ++i) {
        if (!(words[i] & kUnplaced))
            continue;
        uintptr_t moving = words[i] & ~kUnplaced;
        words[i] = 0;
        while (moving) {
            uint32_t slot = startSlot(namespaceOf(moving)->uriAndKind(), m_capacity);
            for (uint32_t step = 7; words[slot] && !(words[slot] & kUnplaced); ++step)
                slot = (slot + step) & mask;
            const uintptr_t displaced = words[slot];
            words[slot] = moving;
            moving = displaced & ~kUnplaced;
        }
    }
}

} // namespace razuvez
