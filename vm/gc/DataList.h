#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "vm/gc/DataListHelper.h"
#include "vm/gc/ListImpl.h"

namespace TVgc {

class GC;

// A list of int, unsigned or double values in FixedMalloc memory, the storage
// of the script vectors. With a collector, its blocks count as that
// collector's dependent memory.
//
// Alignment is that of the entries in the block; 0, their natural alignment
// right after the guard, is the only layout the blocks have.
template <class T, size_t Alignment = 0>
class DataList : private ListImpl<T, DataListHelper<T>> {
    using Impl = ListImpl<T, DataListHelper<T>>;
    static_assert(std::is_same_v<T, int32_t> || std::is_same_v<T, uint32_t> || std::is_same_v<T, double>,
                  "data lists hold int, unsigned or double");
    static_assert(Alignment == 0, "entries sit at their natural offset after the guard");

public:
    DataList(GC* gc, uint32_t capacity, const T* values = nullptr) : Impl(gc, capacity, values) {}

    // Vectors of doubles neither append one by one nor read the last entry.
    void add(T value)
        requires(!std::is_floating_point_v<T>)
    {
        Impl::add(value);
    }
    T last() const
        requires(!std::is_floating_point_v<T>)
    {
        return Impl::last();
    }

    void splice(uint32_t index, uint32_t insertCount, uint32_t deleteCount, const T* values)
    {
        Impl::splice(index, insertCount, deleteCount, values);
    }
    void splice(uint32_t index, uint32_t insertCount, uint32_t deleteCount, const DataList& from, uint32_t fromIndex)
    {
        Impl::splice(index, insertCount, deleteCount, from, fromIndex);
    }

    using Impl::byteSize;
    using Impl::capacity;
    using Impl::destroy;
    using Impl::get;
    using Impl::insert;
    using Impl::isDestroyed;
    using Impl::isEmpty;
    using Impl::length;
    using Impl::removeAt;
    using Impl::removeLast;
    using Impl::reverse;
    using Impl::set;
    using Impl::setCapacity;
    using Impl::setLength;
};

} // namespace TVgc
