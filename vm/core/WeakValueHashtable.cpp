/*
 * Wraps values in weak references on their way into the table and unwraps them on the way out, so
 * the table itself does not keep an object, string or boxed double alive. Dead entries go lazily:
 * when a lookup meets one, or in a sweep before the table grows.
 */
#include "vm/core/WeakValueHashtable.h"

#include "vm/core/ScriptValueObject.h"
#include "vm/gc/GCWeakRef.h"

namespace razuvez {

namespace {

bool isHeldWeakly(Atom value)
{
    return isObjectAtom(value) || isStringAtom(value) || (isDoubleAtom(value) && value >= 8);
}

} // namespace

WeakValueHashtable* WeakValueHashtable::create(TVgc::GC* gc, uint32_t entries)
{
    return new (gc, kAllocFlags) WeakValueHashtable(gc, entries);
}

Atom WeakValueHashtable::weakForm(Atom value) const
{
    if (!isHeldWeakly(value))
        return value;
    // The double tag is free for this use because a real double box is itself replaced by a
    // reference here; strongForm relies on that for double words of 8 or more.
    return atomFromPointer(collector()->weakRefFor(atomPtr(value)), kDoubleType);
}

Atom WeakValueHashtable::strongForm(Atom stored)
{
    if (!isDoubleAtom(stored) || stored < 8)
        return stored;
    void* object = static_cast<TVgc::GCWeakRef*>(atomPtr(stored))->get();
    if (!object)
        return undefinedAtom;
    // A double's box is the one pointer-free value that can be held here.
    if (!TVgc::GC::holdsPointers(object))
        return atomFromPointer(object, kDoubleType);
    return static_cast<ScriptValueObject*>(object)->toAtom();
}

void WeakValueHashtable::add(Atom key, Atom value)
{
    if (!m_table.set(key, weakForm(value)) || !m_table.isFull())
        return;
    // Dead entries do not survive into the new array.
    prune();
    m_table.grow();
}

Atom WeakValueHashtable::get(Atom key)
{
    const Atom stored = m_table.get(key);
    const Atom value = strongForm(stored);
    // A stored undefined is a real value and stays; a dead reference reads as undefined although
    // another word is stored.
    if (value == undefinedAtom && stored != undefinedAtom)
        m_table.remove(key);
    return value;
}

Atom WeakValueHashtable::remove(Atom key)
{
    return strongForm(m_table.remove(key));
}

void WeakValueHashtable::prune()
{
    const Atom* atoms = m_table.atoms();
    for (uint32_t slot = 0; slot < m_table.capacity(); slot += 2) {
        const Atom key = atoms[slot];
        if (key == 0 || key == undefinedAtom)
            continue;
        // With don't-enum support a key's bit 0 can be set as a mark, so it is cleared before the
        // key is looked up again.
        if (strongForm(atoms[slot + 1]) == undefinedAtom && atoms[slot + 1] != undefinedAtom)
            m_table.remove(m_table.hasDontEnumSupport() ? key & ~Atom(1) : key);
    }
}

} // namespace razuvez
