#pragma once

#include <cstdint>
#include <cstring>

#include "vm/gc/TracedListHelper.h"
#include "vm/gc/WriteBarrier.h"

namespace TVgc {

// Entries are collector pointers: stores go through the write barrier,
// removals only zero the slot.
template <class T>
struct GCListHelper : TracedListHelper<T*, PointerEntryMarker> {
    static void store(TracedListData* data, uint32_t index, T* value)
    {
        GC::writeBarrier(GC::collectorOf(data), data, data->entries<T*>() + index, value);
    }
    static T* load(const TracedListData* data, uint32_t index) { return data->entries<T*>()[index]; }
    static void clearRange(TracedListData* data, uint32_t start, uint32_t count)
    {
        std::memset(static_cast<void*>(data->entries<T*>() + start), 0, size_t(count) * sizeof(T*));
    }
    static bool matches(T* entry, const T* value) { return entry == value; }
};

} // namespace TVgc
