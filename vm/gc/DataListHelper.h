#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "vm/gc/ListData.h"
#include "vm/gc/ListHeader.h"

namespace TVgc {

class GC;

// Entries are plain values (numbers, pointers the collector does not manage)
// in a FixedMalloc block: stores, moves and removals are plain memory work.
template <class T>
struct DataListHelper {
    static_assert(sizeof(T) == 4 || sizeof(T) == 8, "entries are 4 or 8 bytes");
    static_assert(std::is_trivially_copyable_v<T>);

    using Storage = T;
    using Data = ListData;
    using Header = ListHeader;

    // The block's byte size must fit in 32 bits.
    static constexpr uint64_t kMaxCapacity = UINT32_MAX / sizeof(T) - 1;

    static void attach(Header& header, GC* gc) { header.gc = gc; }
    static GC* collector(const Header& header) { return header.gc; }

    static Data* allocate(GC* gc, uint32_t capacity) { return ListData::create(gc, capacity, sizeof(T)); }
    static void retire(GC* gc, Data* data) { ListData::release(gc, data); }
    static void install(Header& header, Data* data) { header.data = data; }
    static void detach(Header& header) { header.data = nullptr; }

    static uint32_t capacity(const Data* data) { return data->capacity(sizeof(T)); }
    static T* entries(Data* data) { return data->entries<T>(); }
    static const T* entries(const Data* data) { return data->entries<T>(); }

    static void store(Data* data, uint32_t index, T value) { entries(data)[index] = value; }
    static T load(const Data* data, uint32_t index) { return entries(data)[index]; }
    static void clearRange(Data* data, uint32_t start, uint32_t count)
    {
        std::memset(static_cast<void*>(entries(data) + start), 0, size_t(count) * sizeof(T));
    }
    static bool matches(T entry, T value) { return entry == value; }

    // Vacated slots become zero, as every slot beyond the length must be.
    static void moveEntries(Data* data, uint32_t to, uint32_t from, uint32_t count)
    {
        if (to == from || count == 0)
            return;
        T* all = entries(data);
        std::memmove(static_cast<void*>(all + to), all + from, size_t(count) * sizeof(T));
        const uint32_t begin = to > from ? from : std::max(from, to + count);
        const uint32_t end = to > from ? std::min(from + count, to) : from + count;
        clearRange(data, begin, end - begin);
    }
    static void reverseEntries(Data* data, uint32_t count) { std::reverse(entries(data), entries(data) + count); }
};

} // namespace TVgc
