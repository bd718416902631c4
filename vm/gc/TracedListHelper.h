#pragma once

#include <cstdint>

#include "vm/gc/GC.h"
#include "vm/gc/TracedListData.h"
#include "vm/gc/TracedListHeader.h"

namespace TVgc {

// The block handling that the collector-traced list policies share; the
// policies add what storing, reading and clearing an entry means.
template <class StorageType, class Marker>
struct TracedListHelper {
    using Storage = StorageType;
    using Data = TracedListData;
    using Header = TracedListHeader;

    static constexpr uint64_t kMaxCapacity = TracedListData::kMaxCapacity;

    static void attach(Header&, GC*) {}
    static GC* collector(const Header& header) { return GC::collectorOf(header.data); }

    static Data* allocate(GC* gc, uint32_t capacity) { return TracedListDataOf<Marker>::create(gc, capacity); }
    // A given-up block may still be reachable; length 0 keeps its stale
    // entries from being traced. The collector frees it.
    static void retire(GC*, Data* data) { data->recordLength(0); }

    // A header inside a collector object that marking already blackened must
    // turn that object gray, or the new block would never be traced.
    static void install(Header& header, Data* data)
    {
        header.data = data;
        GC::regrayContaining(GC::collectorOf(data), &header.data);
    }
    static void detach(Header& header) { header.data = nullptr; }
    static void trace(GC* gc, const Header& header) { gc->markReference(header.data); }

    static uint32_t capacity(const Data* data) { return data->capacity(); }
    static Storage* entries(Data* data) { return data->entries<Storage>(); }
    static const Storage* entries(const Data* data) { return data->entries<Storage>(); }

    // Entries keep their counts when they move; vacated slots become zero.
    static void moveEntries(Data* data, uint32_t to, uint32_t from, uint32_t count)
    {
        GC::movePointers(GC::collectorOf(data), data, Data::kHeaderWords + to, Data::kHeaderWords + from, count, true);
    }
    static void reverseEntries(Data* data, uint32_t count)
    {
        GC::reversePointers(GC::collectorOf(data), data, Data::kHeaderWords, count);
    }
};

} // namespace TVgc
