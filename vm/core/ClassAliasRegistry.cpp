/*
 * Keeps two tables in step: one leads from an alias to its own table of classes keyed by
 * environment, the other from a class's instance traits back to the alias. registerAlias updates
 * both, lookupAlias reads the first and aliasForTraits the second.
 */
#include "vm/core/ClassAliasRegistry.h"

#include "vm/abc/Traits.h"
#include "vm/core/DomainEnv.h"
#include "vm/core/HeapHashtable.h"
#include "vm/core/String.h"
#include "vm/core/VmObject.h"
#include "vm/core/WeakValueHashtable.h"
#include "vm/gc/GC.h"
#include "vm/gc/WriteBarrier.h"

namespace razuvez {

namespace {

// Pointers that are not script values travel in the tables as pointer atoms
// of the double kind, which the tracer marks like any other pointer.
Atom pointerKey(const void* object) { return atomFromPointer(object, kDoubleType); }

} // namespace

ClassAliasRegistry* ClassAliasRegistry::create(TVgc::GC* gc, const void* ownKey)
{
    return new (gc, TVgc::GC::Zero | TVgc::GC::Finalize) ClassAliasRegistry(gc, ownKey);
}

ClassAliasRegistry::ClassAliasRegistry(TVgc::GC* gc, const void* ownKey) : m_gc(gc), m_ownKey(ownKey)
{
    TVgc::GC::writeBarrier(gc, this, &m_entries, HeapHashtable::create(gc));
    TVgc::GC::writeBarrier(gc, this, &m_traitsToAlias, HeapHashtable::create(gc));
}

bool ClassAliasRegistry::gcTrace(TVgc::GC* gc, size_t)
{
    gc->markReference(m_entries);
    gc->markReference(m_traitsToAlias);
    return false;
}

void ClassAliasRegistry::registerAlias(String* alias, VmObject* classObject, DomainEnv* env)
{
    // The old class's reverse mapping goes before the new one is added. If X held the alias and Y
    // takes it, X's traits stop mapping to it; if X registers again, its mapping is removed and
    // put back.
    const Atom previous = lookupAlias(alias, env, true);
    if (Traits* traits = instanceTraitsOf(previous))
        m_traitsToAlias->remove(pointerKey(traits));
    WeakValueHashtable* entry = entryFor(alias);
    if (!entry)
        entry = createEntry(alias);
    entry->add(envKey(env), classObject->toAtom());
    if (Traits* traits = instanceTraitsOf(classObject->toAtom()))
        m_traitsToAlias->add(pointerKey(traits), alias->toAtom());
    // Each registration overwrites the owner's slot, whichever environment it came from, so the
    // fallback of an unrestricted lookup finds the latest class.
    entry->add(ownKey(), classObject->toAtom());
}

Atom ClassAliasRegistry::lookupAlias(String* alias, DomainEnv* env, bool currentDomainOnly)
{
    WeakValueHashtable* entry = entryFor(alias);
    if (!entry)
        return undefinedAtom;
    // With a chain of three, an unrestricted lookup tries base(0) to base(2) and then the owner's
    // slot; a restricted one stops after base(0).
    const int32_t asked = currentDomainOnly ? 1 : env->baseCount();
    for (int32_t i = 0; i < asked; ++i) {
        const Atom found = entry->get(envKey(env->base(i)));
        if (found != undefinedAtom)
            return found;
    }
    return currentDomainOnly ? undefinedAtom : entry->get(ownKey());
}

String* ClassAliasRegistry::aliasForTraits(Traits* instanceTraits)
{
    const Atom alias = m_traitsToAlias->get(pointerKey(instanceTraits));
    return isStringAtom(alias) ? atomString(alias) : nullptr;
}

WeakValueHashtable* ClassAliasRegistry::entryFor(String* alias)
{
    const Atom stored = m_entries->get(alias->toAtom());
    // createEntry stores entries with the double tag, so the tag check tells a found entry from an
    // unknown alias.
    return isDoubleAtom(stored) ? static_cast<WeakValueHashtable*>(atomPtr(stored)) : nullptr;
}

WeakValueHashtable* ClassAliasRegistry::createEntry(String* alias)
{
    WeakValueHashtable* entry = WeakValueHashtable::create(m_gc, 2);
    m_entries->add(alias->toAtom(), pointerKey(entry));
    return entry;
}

Atom ClassAliasRegistry::envKey(DomainEnv* env) const { return pointerKey(m_gc->weakRefFor(env)); }

Atom ClassAliasRegistry::ownKey() const { return pointerKey(m_ownKey); }

Traits* ClassAliasRegistry::instanceTraitsOf(Atom classObject)
{
    // An undefined atom ends here, which lets a first registration skip the removal.
    if (!isObjectAtom(classObject))
        return nullptr;
    const Traits* traits = atomObject(classObject)->traits();
    return traits ? traits->instanceTraits() : nullptr;
}

} // namespace razuvez
