#pragma once

// Which Traits a class name denotes and which script defines a global name,
// as seen from a pool or a domain. A definition nearer the root of the
// domain chain hides the same name further down, so the search runs from
// the root towards the asking domain; what it finds may be remembered in
// the caches on the way.

#include <cstdint>

namespace razuvez {

class Domain;
class MethodInfo;
class Multiname;
class MultinameHashtable;
class Namespace;
class PoolObject;
class String;
class Traits;

class DomainLookup {
public:
    DomainLookup() = delete;

    // The answer of a multiname lookup whose namespaces find different
    // definitions.
    static Traits* ambiguousTraits();
    static MethodInfo* ambiguousScript();

    // ---- Class definitions ------------------------------------------------------
    static Traits* lookupClassInDomains(Domain* domain, String* name, Namespace* ns, bool remember);
    // The pool's cache, its domain chain, then the pool's own classes.
    static Traits* lookupClassInPool(PoolObject* pool, String* name, Namespace* ns, bool remember);
    static Traits* lookupClassInPoolCached(PoolObject* pool, String* name, Namespace* ns)
    {
        return lookupClassInPool(pool, name, ns, true);
    }
    static Traits* lookupClassByNameOnly(PoolObject* pool, String* name);
    // Null for an attribute or run-time name and for a missing name or
    // namespace; ambiguousTraits() when two namespaces find different classes.
    static Traits* lookupClassByMultiname(PoolObject* pool, const Multiname& multiname);
    // Each adds nothing when the name already resolves.
    static void defineClassInDomain(PoolObject* pool, String* name, Namespace* ns, Traits* traits);
    static void defineClassInPool(PoolObject* pool, String* name, Namespace* ns, Traits* traits);

    // ---- Script definitions -----------------------------------------------------
    static MethodInfo* lookupScriptInDomains(Domain* domain, String* name, Namespace* ns, bool remember);
    // foundNs: the namespace that matched, or null.
    static MethodInfo* lookupScriptInDomainsByMultiname(Domain* domain, const Multiname& multiname,
                                                        Namespace*& foundNs);
    // Adds nothing when the domain chain already defines the name.
    static void defineScriptInDomain(Domain* domain, String* name, Namespace* ns, MethodInfo* script);

private:
    // The defining table and the cache of one kind of definition.
    struct Tables {
        MultinameHashtable* (Domain::*defined)() const;
        MultinameHashtable* (Domain::*cache)() const;
    };
    static const Tables kClassTables;
    static const Tables kScriptTables;

    static uintptr_t lookupInDomains(Domain* domain, String* name, Namespace* ns, bool remember,
                                     const Tables& tables);
    static uintptr_t lookupInCaches(Domain* domain, String* name, Namespace* ns, bool remember,
                                    const Tables& tables);
    static uintptr_t lookupInDefinitions(Domain* domain, String* name, Namespace* ns, bool remember,
                                         const Tables& tables);
    // Each namespace of the multiname in turn, through lookupOne.
    template <typename Lookup>
    static uintptr_t lookupEachNamespace(const Multiname& multiname, Namespace*& foundNs, Lookup lookupOne);
    static void enter(MultinameHashtable* table, String* name, Namespace* ns, uintptr_t value);
};

} // namespace razuvez
