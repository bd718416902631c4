/*
 * Sorts property access by the kind of key: object keys go straight to the hash table, all others
 * take VmObject's path. The table pointer has no C++ member; its place is computed from the offset
 * in the Traits.
 */
#include "vm/builtins/DictionaryObject.h"

#include "vm/abc/Traits.h"
#include "vm/builtins/WeakKeyHashtable.h"
#include "vm/core/HeapHashtable.h"
#include "vm/gc/WriteBarrier.h"

namespace razuvez {

namespace {

// Null is an object atom too, so it is excluded here and handled as an ordinary name.
bool isObjectKey(Atom name) { return isObjectAtom(name) && !isNull(name); }

} // namespace

bool DictionaryObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    VmObject::gcTrace(gc, cursor);
    traceTable(this, gc);
    return false;
}

void DictionaryObject::traceTable(const VmObject* object, TVgc::GC* gc)
{
    const Traits* traits = object->traits();
    const uint32_t offset = traits->dynamicTableOffset();
    // With an in-line table the word at the offset is table data, and marking it as a reference
    // would be wrong.
    if (offset == 0 || !traits->hasOutOfLineDynamicTable())
        return;
    const void* const* table = reinterpret_cast<const void* const*>(reinterpret_cast<const char*>(object) + offset);
    gc->markReference(*table);
}

HeapHashtable** DictionaryObject::tableField() const
{
    return reinterpret_cast<HeapHashtable**>(reinterpret_cast<char*>(const_cast<DictionaryObject*>(this))
                                             + traits()->dynamicTableOffset());
}

void DictionaryObject::init(bool weakKeys)
{
    HeapHashtable* table = weakKeys ? WeakKeyHashtable::create(gc()) : HeapHashtable::create(gc());
    // The barrier call does the store itself, so the collector learns of the new table even when
    // this object has already been traced.
    TVgc::GC::writeBarrier(gc(), this, tableField(), table);
}

HeapHashtable* DictionaryObject::table()
{
    // Called for its effect: it fills the field when no table exists yet, so the field must be
    // read afterwards.
    dynamicTable();
    return *tableField();
}

Atom DictionaryObject::getByAtom(Atom name)
{
    if (!isObjectKey(name))
        return VmObject::getByAtom(name);
    return table()->get(name);
}

void DictionaryObject::setByAtom(Atom name, Atom value)
{
    if (!isObjectKey(name))
        return VmObject::setByAtom(name, value);
    table()->add(name, value);
}

bool DictionaryObject::deleteByAtom(Atom name)
{
    if (!isObjectKey(name))
        return VmObject::deleteByAtom(name);
    table()->remove(name);
    // True even when the key was not in the table.
    return true;
}

bool DictionaryObject::hasByAtom(Atom name)
{
    if (!isObjectKey(name))
        return VmObject::hasByAtom(name);
    return table()->contains(name);
}

Atom DictionaryObject::nameAtIndex(int32_t index)
{
    HeapHashtable* heapTable = table();
    if (!heapTable->weakKeys())
        return VmObject::nameAtIndex(index);
    return static_cast<WeakKeyHashtable*>(heapTable)->keyAt(index);
}

Atom DictionaryObject::valueAtIndex(int32_t index)
{
    HeapHashtable* heapTable = table();
    // A dead key's value reads as null, even if the entry still has one.
    if (heapTable->weakKeys() && static_cast<WeakKeyHashtable*>(heapTable)->keyAt(index) == undefinedAtom)
        return nullObjectAtom;
    return VmObject::valueAtIndex(index);
}

int32_t DictionaryObject::nextIndex(int32_t index) { return table()->next(index); }

} // namespace razuvez
