#pragma once

// The names by which serialised data refers to classes. Each alias maps the
// registering code's domain environment, held weakly, and the owning
// toplevel to the class; each aliased class's instance traits map back to
// the alias for the writer.

#include <cstddef>

#include "vm/core/Atom.h"
#include "vm/gc/GCTraceableObject.h"

namespace razuvez {

class DomainEnv;
class HeapHashtable;
class String;
class Traits;
class VmObject;
class WeakValueHashtable;

class ClassAliasRegistry : public TVgc::GCTraceableObject {
public:
    // ownKey: the owning toplevel, asked last by unrestricted lookups.
    static ClassAliasRegistry* create(TVgc::GC* gc, const void* ownKey);
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    // alias: interned and not empty. Registering again for the same
    // environment replaces the class and moves the traits' alias with it.
    void registerAlias(String* alias, VmObject* classObject, DomainEnv* env);
    // The class of the first environment of env's chain that registered the
    // alias (only env itself when currentDomainOnly), else, unrestricted, the
    // owner's; undefined when none.
    Atom lookupAlias(String* alias, DomainEnv* env, bool currentDomainOnly);
    // The alias of the class whose instances have the traits, or null.
    String* aliasForTraits(Traits* instanceTraits);

private:
    explicit ClassAliasRegistry(TVgc::GC* gc, const void* ownKey);

    WeakValueHashtable* entryFor(String* alias);
    WeakValueHashtable* createEntry(String* alias);
    Atom envKey(DomainEnv* env) const;
    Atom ownKey() const;
    static Traits* instanceTraitsOf(Atom classObject);

    TVgc::GC* const m_gc;
    const void* const m_ownKey;
    // Alias to its entry, the entry as a tagged pointer.
    HeapHashtable* m_entries = nullptr;
    HeapHashtable* m_traitsToAlias = nullptr;
};

} // namespace razuvez
