#pragma once

#include <cstdint>

#include "vm/core/Atom.h"
#include "vm/core/AtomListHelper.h"
#include "vm/gc/ListImpl.h"

namespace razuvez {

// A list of script values, the storage of dense arrays, vectors of objects and
// argument lists. Its block is a collector object traced exactly; every entry
// that is an object, a string or a namespace holds a count.
class AtomList : private TVgc::ListImpl<Atom, AtomListHelper> {
    using Impl = TVgc::ListImpl<Atom, AtomListHelper>;

public:
    AtomList(TVgc::GC* gc, uint32_t capacity, const Atom* values = nullptr) : Impl(gc, capacity, values) {}

    void addAll(const AtomList& other) { Impl::addAll(other); }

    // Without values, the inserted slots hold 0.
    void splice(uint32_t index, uint32_t insertCount, uint32_t deleteCount, const Atom* values)
    {
        Impl::splice(index, insertCount, deleteCount, values);
    }
    void splice(uint32_t index, uint32_t insertCount, uint32_t deleteCount, const AtomList& from, uint32_t fromIndex)
    {
        Impl::splice(index, insertCount, deleteCount, from, fromIndex);
    }

    using Impl::add;
    using Impl::capacity;
    using Impl::clear;
    using Impl::destroy;
    using Impl::forget;
    using Impl::gcTrace;
    using Impl::get;
    using Impl::insert;
    using Impl::insertArray;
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

} // namespace razuvez
