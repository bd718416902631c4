#pragma once

#include <cstdint>
#include <cstring>

#include "vm/gc/GCWeakRef.h"
#include "vm/gc/TracedListHelper.h"
#include "vm/gc/WriteBarrier.h"

namespace TVgc {

// Entries are the weak references of objects (null for null): the list keeps
// the references alive, not the objects. Reads give the object, or null once
// it was collected.
template <class T>
struct WeakRefListHelper : TracedListHelper<GCWeakRef*, PointerEntryMarker> {
    static void store(TracedListData* data, uint32_t index, T* value)
    {
        GC* gc = GC::collectorOf(data);
        GCWeakRef* ref = value ? gc->weakRefFor(value) : nullptr;
        GC::writeBarrier(gc, data, data->entries<GCWeakRef*>() + index, ref);
    }
    static T* load(const TracedListData* data, uint32_t index)
    {
        const GCWeakRef* ref = data->entries<GCWeakRef*>()[index];
        return ref ? static_cast<T*>(ref->get()) : nullptr;
    }
    static void clearRange(TracedListData* data, uint32_t start, uint32_t count)
    {
        std::memset(static_cast<void*>(data->entries<GCWeakRef*>() + start), 0, size_t(count) * sizeof(GCWeakRef*));
    }
    // Comparing must not read through the reference: inside a presweep hook
    // that would keep every compared object alive.
    static bool matches(const GCWeakRef* entry, const T* value) { return referentOf(entry) == value; }

    // Moves the entries whose object is alive to the front in their order and
    // zeroes the rest; answers how many remain.
    static uint32_t removeCollected(TracedListData* data, uint32_t length)
    {
        GC* gc = GC::collectorOf(data);
        GCWeakRef** entries = data->entries<GCWeakRef*>();
        uint32_t kept = 0;
        for (uint32_t i = 0; i < length; ++i) {
            GCWeakRef* ref = entries[i];
            if (!referentOf(ref))
                continue;
            if (kept != i)
                GC::writeBarrier(gc, data, &entries[kept], ref);
            ++kept;
        }
        clearRange(data, kept, length - kept);
        return kept;
    }

private:
    static const void* referentOf(const GCWeakRef* ref) { return ref ? ref->peek() : nullptr; }
};

} // namespace TVgc
