#pragma once

#include <cstdint>

#include "vm/gc/DataListHelper.h"
#include "vm/gc/ListImpl.h"

namespace TVgc {

class GC;

// A list of plain pointers to T in FixedMalloc memory; the collector neither
// traces nor counts them. With a collector, its blocks count as that
// collector's dependent memory.
template <class T>
class UnmanagedPointerList : private ListImpl<T*, DataListHelper<T*>> {
    using Impl = ListImpl<T*, DataListHelper<T*>>;

public:
    UnmanagedPointerList(GC* gc, uint32_t capacity, T* const* values = nullptr) : Impl(gc, capacity, values) {}

    using Impl::add;
    using Impl::byteSize;
    using Impl::capacity;
    using Impl::clear;
    using Impl::destroy;
    using Impl::get;
    using Impl::indexOf;
    using Impl::insert;
    using Impl::isDestroyed;
    using Impl::isEmpty;
    using Impl::last;
    using Impl::length;
    using Impl::removeAt;
    using Impl::removeLast;
    using Impl::set;
};

} // namespace TVgc
