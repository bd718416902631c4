#pragma once

#include <cstdint>

#include "vm/gc/GCListHelper.h"
#include "vm/gc/ListImpl.h"

namespace TVgc {

// A list of pointers to collector objects of T. Its block is a collector
// object traced exactly; an owner that is itself traced exactly calls gcTrace.
template <class T>
class GCList : private ListImpl<T*, GCListHelper<T>> {
    using Impl = ListImpl<T*, GCListHelper<T>>;

public:
    GCList(GC* gc, uint32_t capacity, T* const* values = nullptr) : Impl(gc, capacity, values) {}

    using Impl::add;
    using Impl::capacity;
    using Impl::clear;
    using Impl::destroy;
    using Impl::gcTrace;
    using Impl::get;
    using Impl::indexOf;
    using Impl::insert;
    using Impl::isDestroyed;
    using Impl::isEmpty;
    using Impl::last;
    using Impl::lastIndexOf;
    using Impl::length;
    using Impl::removeAt;
    using Impl::removeLast;
    using Impl::set;
};

} // namespace TVgc
