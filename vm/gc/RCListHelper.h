#pragma once

#include <cstdint>
#include <type_traits>

#include "vm/gc/RCObject.h"
#include "vm/gc/TracedListHelper.h"
#include "vm/gc/WriteBarrier.h"

namespace TVgc {

// Entries are reference-counted collector objects: a store raises the new
// value's count and lowers the old one's; a removal lowers the count, and an
// object left with none waits in the zero-count table.
template <class T>
struct RCListHelper : TracedListHelper<T*, PointerEntryMarker> {
    static void store(TracedListData* data, uint32_t index, T* value)
    {
        static_assert(std::is_base_of_v<RCObject, T>, "an RCList holds counted objects");
        GC::writeBarrierRC(GC::collectorOf(data), data, data->entries<T*>() + index, value);
    }
    static T* load(const TracedListData* data, uint32_t index) { return data->entries<T*>()[index]; }
    static void clearRange(TracedListData* data, uint32_t start, uint32_t count)
    {
        T** entries = data->entries<T*>() + start;
        for (uint32_t i = 0; i < count; ++i)
            GC::clearRCSlot(&entries[i]);
    }
    static bool matches(T* entry, const T* value) { return entry == value; }
};

} // namespace TVgc
