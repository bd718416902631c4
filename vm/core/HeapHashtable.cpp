/*
 * Wraps an atom table in a collector object and forwards lookups and changes to it through virtual
 * methods that variants can override. The destructor destroys the table, so create allocates with
 * Finalize.
 */
#include "vm/core/HeapHashtable.h"

namespace razuvez {

HeapHashtable::HeapHashtable(TVgc::GC* gc, uint32_t entries)
{
    m_table.initialize(gc, entries);
}

HeapHashtable::~HeapHashtable()
{
    m_table.destroy();
}

HeapHashtable* HeapHashtable::create(TVgc::GC* gc, uint32_t entries)
{
    return new (gc, kAllocFlags) HeapHashtable(gc, entries);
}

bool HeapHashtable::gcTrace(TVgc::GC* gc, size_t)
{
    m_table.trace(gc);
    return false;
}

int32_t HeapHashtable::next(int32_t ordinal)
{
    return m_table.nextIndex(ordinal);
}

void HeapHashtable::add(Atom key, Atom value)
{
    m_table.put(key, value);
}

Atom HeapHashtable::get(Atom key)
{
    return m_table.get(key);
}

Atom HeapHashtable::remove(Atom key)
{
    return m_table.remove(key);
}

bool HeapHashtable::contains(Atom key) const
{
    return m_table.contains(key);
}

size_t HeapHashtable::size() const
{
    // With eight-byte atoms, a capacity of 8 and 2 cache atoms, the array adds 80 bytes to the
    // wrapper's own size.
    return TVgc::GC::sizeOf(this) + sizeof(Atom) * (m_table.capacity() + m_table.cacheAtoms());
}

} // namespace razuvez
