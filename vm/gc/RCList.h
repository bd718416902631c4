#pragma once

#include <cstdint>

#include "vm/gc/ListImpl.h"
#include "vm/gc/RCListHelper.h"

namespace TVgc {

// A list of reference-counted collector objects of T (an RCObject): every
// entry holds a count, dropped on removal, clearing and destruction.
template <class T>
class RCList : private ListImpl<T*, RCListHelper<T>> {
    using Impl = ListImpl<T*, RCListHelper<T>>;

public:
    RCList(GC* gc, uint32_t capacity, T* const* values = nullptr) : Impl(gc, capacity, values) {}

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
    using Impl::length;
    using Impl::removeAt;
    using Impl::removeLast;
    using Impl::set;
};

} // namespace TVgc
