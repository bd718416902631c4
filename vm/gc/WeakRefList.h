#pragma once

#include <cstdint>

#include "vm/gc/ListImpl.h"
#include "vm/gc/WeakRefListHelper.h"

namespace TVgc {

// A list that holds collector objects of T weakly: entries read null once
// their object was collected, and removeCollected drops them.
template <class T>
class WeakRefList : private ListImpl<T*, WeakRefListHelper<T>> {
    using Impl = ListImpl<T*, WeakRefListHelper<T>>;

public:
    WeakRefList(GC* gc, uint32_t capacity, T* const* values = nullptr) : Impl(gc, capacity, values) {}

    void addAll(const WeakRefList& other) { Impl::addAll(other); }

    using Impl::add;
    using Impl::capacity;
    using Impl::clear;
    using Impl::destroy;
    using Impl::forget;
    using Impl::gcTrace;
    using Impl::get;
    using Impl::indexOf;
    using Impl::isDestroyed;
    using Impl::isEmpty;
    using Impl::last;
    using Impl::length;
    using Impl::removeAt;
    using Impl::removeCollected;
    using Impl::removeLast;
};

} // namespace TVgc
