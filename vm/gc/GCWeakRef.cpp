/*
 * Keeps a table from each referent to its one weak reference, and nulls that reference when the
 * referent dies. weakRefFor fills the table and sets the HasWeakRef bit; clearWeakRef, also used
 * by sweepWeakRefs, takes an entry out and clears the bit. While the presweep counter is zero, get
 * returns the referent without looking up its collector.
 */
#include "vm/gc/GCWeakRef.h"

#include "vm/gc/GC.h"
#include "vm/gc/PresweepCount.h"
#include "vm/gc/SmallBlock.h"

namespace TVgc {

std::atomic<int32_t> presweep::running{0};

void* GCWeakRef::get() const
{
    if (m_referent && presweep::running.load(std::memory_order_relaxed) != 0) {
        GC* gc = GC::collectorOf(m_referent);
        if (gc->inPresweep())
            gc->markReference(m_referent);
    }
    return m_referent;
}

GCWeakRef* GCWeakRef::create(GC* gc, const void* referent)
{
    return new (gc->allocate(sizeof(GCWeakRef), 0)) GCWeakRef(referent);
}

GCWeakRef* GC::weakRefFor(const void* object)
{
    GC* gc = collectorOf(object);
    if (gc != this)
        return gc->weakRefFor(object);
    if (void* existing = m_weakRefs.get(object))
        return static_cast<GCWeakRef*>(existing);
    uint8_t* bits = bitsOf(object);
    // The object dies in the sweep that is running: it must read null at once.
    if (m_sweeping && !(*bits & ObjectBits::Mark))
        return static_cast<GCWeakRef*>(emptyWeakRef());
    GCWeakRef* ref = GCWeakRef::create(this, object);
    m_weakRefs.put(object, ref);
    *bitsOf(object) |= ObjectBits::HasWeakRef;
    if (!isLargeObject(object))
        static_cast<SmallBlock*>(GCBlockHeader::of(object))->blockFlags |= SmallBlock::kHasWeakRefs;
    return ref;
}

void GC::clearWeakRef(const void* object, bool allowShrink)
{
    if (void* ref = m_weakRefs.remove(object, allowShrink))
        static_cast<GCWeakRef*>(ref)->clear();
    *bitsOf(object) &= static_cast<uint8_t>(~ObjectBits::HasWeakRef);
}

void GC::sweepWeakRefs()
{
    GCPointerTable::Iterator entries(m_weakRefs);
    const void* referent;
    void* ref;
    while (entries.next(referent, ref)) {
        // The reference is marked along with its live referent, so the sweep does not free an
        // object the table still points to. Dead entries go without shrinking, as the iterator is
        // still walking the table.
        if (*bitsOf(referent) & ObjectBits::Mark)
            *bitsOf(ref) |= ObjectBits::Mark;
        else
            clearWeakRef(referent, false);
    }
    // Shrinking waits for the end of the walk: at capacity 1000, 199 live entries trigger it and
    // 200 do not.
    if (uint64_t(m_weakRefs.liveEntries()) * 5 < m_weakRefs.capacity())
        m_weakRefs.rehash(true);
}

} // namespace TVgc
