/*
 * Resolves a name and namespace to a class or a script by searching hash tables that store
 * pointers as plain words, where 0 means nothing found. One search serves both kinds: a Tables
 * pair selects the defining table and the cache of a domain. Caches are asked first, from the
 * asking domain outward, and only then the definitions, from the root inward. Multiname lookups
 * repeat that search per namespace and compare the words found. The define functions run the
 * search without remembering and add a definition only if it finds nothing.
 */
#include "vm/exec/DomainLookup.h"

#include "vm/abc/PoolObject.h"
#include "vm/core/Domain.h"
#include "vm/core/MethodInfo.h"
#include "vm/core/Multiname.h"
#include "vm/core/MultinameHashtable.h"
#include "vm/core/Namespace.h"
#include "vm/core/NamespaceSet.h"

namespace razuvez {

namespace {

// A marker in place of a pointer: compare an answer with ambiguousTraits() or ambiguousScript()
// before dereferencing it.
constexpr uintptr_t kAmbiguous = MultinameHashtable::kAmbiguousValue;

Traits* asTraits(uintptr_t value)
{
    return reinterpret_cast<Traits*>(value);
}

MethodInfo* asScript(uintptr_t value)
{
    return reinterpret_cast<MethodInfo*>(value);
}

uintptr_t word(const void* pointer)
{
    return reinterpret_cast<uintptr_t>(pointer);
}

} // namespace

const DomainLookup::Tables DomainLookup::kClassTables = {&Domain::namedTraits, &Domain::traitsCache};
const DomainLookup::Tables DomainLookup::kScriptTables = {&Domain::namedScripts, &Domain::scriptsCache};

Traits* DomainLookup::ambiguousTraits()
{
    return asTraits(kAmbiguous);
}

MethodInfo* DomainLookup::ambiguousScript()
{
    return asScript(kAmbiguous);
}

// ---- The search over a domain chain ---------------------------------------------

uintptr_t DomainLookup::lookupInDomains(Domain* domain, String* name, Namespace* ns, bool remember,
                                        const Tables& tables)
{
    if (const uintptr_t cached = lookupInCaches(domain, name, ns, remember, tables))
        return cached;
    return lookupInDefinitions(domain, name, ns, remember, tables);
}

uintptr_t DomainLookup::lookupInCaches(Domain* domain, String* name, Namespace* ns, bool remember,
                                       const Tables& tables)
{
    // base(0) is taken to be the asking domain itself: a hit there needs no copying, while a hit
    // in an outer cache is copied to the asking domain so that the next search ends at i = 0.
    for (int32_t i = 0; i < domain->baseCount(); ++i) {
        const uintptr_t value = (domain->base(i)->*tables.cache)()->get(name, ns);
        if (!value)
            continue;
        if (remember && i > 0)
            enter((domain->*tables.cache)(), name, ns, value);
        return value;
    }
    return 0;
}

// From the root down, so that an outer definition wins.
uintptr_t DomainLookup::lookupInDefinitions(Domain* domain, String* name, Namespace* ns, bool remember,
                                            const Tables& tables)
{
    // With three bases and the name defined in base(2) and base(1), the loop stops at base(2). The
    // value then goes into the caches of base(2) and of the asking domain, while base(1) gets no
    // entry.
    for (int32_t i = domain->baseCount() - 1; i >= 0; --i) {
        Domain* base = domain->base(i);
        const uintptr_t value = (base->*tables.defined)()->get(name, ns);
        if (!value)
            continue;
        // For i = 0 base and domain are the same, and the second enter does the work alone.
        if (remember && i > 0)
            enter((base->*tables.cache)(), name, ns, value);
        if (remember)
            enter((domain->*tables.cache)(), name, ns, value);
        return value;
    }
    return 0;
}

void DomainLookup::enter(MultinameHashtable* table, String* name, Namespace* ns, uintptr_t value)
{
    // An entry that is already there stays, so remembering the same name twice adds nothing.
    if (!table->get(name, ns))
        table->add(name, ns, value);
}

template <typename Lookup>
uintptr_t DomainLookup::lookupEachNamespace(const Multiname& multiname, Namespace*& foundNs, Lookup lookupOne)
{
    foundNs = nullptr;
    if (multiname.isAttribute() || multiname.isRuntime() || !multiname.name())
        return 0;
    const NamespaceSet* set = multiname.namespaceSet();
    const int32_t count = set ? set->count() : 1;
    uintptr_t found = 0;
    for (int32_t i = 0; i < count; ++i) {
        Namespace* ns = set ? set->at(i) : multiname.singleNamespace();
        if (!ns)
            continue;
        const uintptr_t value = lookupOne(ns);
        // Two namespaces that lead to the same definition are no conflict. Finding X, nothing, X
        // answers X; finding X, then Y answers kAmbiguous at once, with foundNs still naming the
        // namespace of X.
        if (!value || value == found)
            continue;
        if (found)
            return kAmbiguous;
        found = value;
        foundNs = ns;
    }
    return found;
}

// ---- Classes ------------------------------------------------------------------------

Traits* DomainLookup::lookupClassInDomains(Domain* domain, String* name, Namespace* ns, bool remember)
{
    return asTraits(lookupInDomains(domain, name, ns, remember, kClassTables));
}

Traits* DomainLookup::lookupClassInPool(PoolObject* pool, String* name, Namespace* ns, bool remember)
{
    uintptr_t value = pool->cachedTraits()->get(name, ns);
    if (value)
        return asTraits(value);
    // The domain chain goes before the pool's own classes, so a class of the same name in a domain
    // hides the pool's. A pool without a domain falls through to its own table.
    if (Domain* domain = pool->domain())
        value = lookupInDomains(domain, name, ns, remember, kClassTables);
    if (!value)
        value = pool->loadedTraits()->get(name, ns);
    if (value && remember)
        enter(pool->cachedTraits(), name, ns, value);
    return asTraits(value);
}

// Looks just at the pool's loaded classes, past domains and caches, and drops the namespace that
// getName reports.
Traits* DomainLookup::lookupClassByNameOnly(PoolObject* pool, String* name)
{
    Namespace* foundNs = nullptr;
    return asTraits(pool->loadedTraits()->getName(name, foundNs));
}

Traits* DomainLookup::lookupClassByMultiname(PoolObject* pool, const Multiname& multiname)
{
    Namespace* foundNs = nullptr;
    return asTraits(lookupEachNamespace(multiname, foundNs, [&](Namespace* ns) {
        return word(lookupClassInPoolCached(pool, multiname.name(), ns));
    }));
}

void DomainLookup::defineClassInDomain(PoolObject* pool, String* name, Namespace* ns, Traits* traits)
{
    Domain* domain = pool->domain();
    // remember is false so that the test leaves no cache entries behind. The pool must have a
    // domain here, as the search dereferences it.
    if (!lookupClassInDomains(domain, name, ns, false))
        domain->namedTraits()->add(name, ns, word(traits));
}

void DomainLookup::defineClassInPool(PoolObject* pool, String* name, Namespace* ns, Traits* traits)
{
    // The search also covers the domain chain, so a class visible there keeps the pool from adding
    // its own.
    if (!lookupClassInPool(pool, name, ns, false))
        pool->loadedTraits()->add(name, ns, word(traits));
}

// ---- Scripts ------------------------------------------------------------------------

MethodInfo* DomainLookup::lookupScriptInDomains(Domain* domain, String* name, Namespace* ns, bool remember)
{
    return asScript(lookupInDomains(domain, name, ns, remember, kScriptTables));
}

MethodInfo* DomainLookup::lookupScriptInDomainsByMultiname(Domain* domain, const Multiname& multiname,
                                                           Namespace*& foundNs)
{
    return asScript(lookupEachNamespace(multiname, foundNs, [&](Namespace* ns) {
        return word(lookupScriptInDomains(domain, multiname.name(), ns, true));
    }));
}

void DomainLookup::defineScriptInDomain(Domain* domain, String* name, Namespace* ns, MethodInfo* script)
{
    if (!lookupScriptInDomains(domain, name, ns, false))
        domain->namedScripts()->add(name, ns, word(script));
}

} // namespace razuvez
