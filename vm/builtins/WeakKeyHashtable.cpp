#include "vm/builtins/WeakKeyHashtable.h"

#include "vm/core/ScriptValueObject.h"
#include "vm/gc/GCWeakRef.h"

namespace razuvez {

namespace {

bool isWeakForm(Atom stored) { return isDoubleAtom(stored) && stored >= 8; }

} // namespace

WeakKeyHashtable* WeakKeyHashtable::create(TVgc::GC* gc, uint32_t entries)
{
    return new (gc, kAllocFlags) WeakKeyHashtable(gc, entries);
}

Atom WeakKeyHashtable::weakForm(Atom key) const
{
    if (!isObjectAtom(key) || isNull(key))
        return key;
    return atomFromPointer(collector()->weakRefFor(atomPtr(key)), kDoubleType);
}

Atom WeakKeyHashtable::strongForm(Atom stored)
{
    if (!isWeakForm(stored))
        return stored;
    void* object = static_cast<TVgc::GCWeakRef*>(atomPtr(stored))->get();
    return object ? static_cast<ScriptValueObject*>(object)->toAtom() : undefinedAtom;
}

void WeakKeyHashtable::prune()
{
    for (int32_t ordinal = m_table.nextIndex(0); ordinal; ordinal = m_table.nextIndex(ordinal)) {
        if (keyAt(ordinal) == undefinedAtom)
            m_table.removeAtOrdinal(ordinal);
    }
}

int32_t WeakKeyHashtable::next(int32_t ordinal)
{
    for (ordinal = m_table.nextIndex(ordinal); ordinal; ordinal = m_table.nextIndex(ordinal)) {
        if (keyAt(ordinal) != undefinedAtom)
            return ordinal;
        m_table.removeAtOrdinal(ordinal);
    }
    return 0;
}

void WeakKeyHashtable::add(Atom key, Atom value)
{
    if (!m_table.contains(weakForm(key)) && m_table.isFull())
        prune();
    m_table.put(weakForm(key), value);
}

Atom WeakKeyHashtable::get(Atom key) { return m_table.get(weakForm(key)); }

Atom WeakKeyHashtable::remove(Atom key) { return m_table.remove(weakForm(key)); }

bool WeakKeyHashtable::contains(Atom key) const { return m_table.contains(weakForm(key)); }

Atom WeakKeyHashtable::keyAt(int32_t ordinal) const { return strongForm(m_table.keyAtIndex(ordinal)); }

} // namespace razuvez
