/*
 * Allocates, copies, traces and destroys the run-time values of captured scopes. The number of
 * values is not stored in the chain but read from its ScopeTypes, so the types fix both the
 * allocation and every loop over the values. Creating or copying a chain fills its leading values
 * from another one, and setValue supplies the rest.
 */
#include "vm/exec/ScopeChain.h"

#include <new>

#include "vm/abc/Traits.h"
#include "vm/exec/DispatchTable.h"
#include "vm/exec/ScopeTypes.h"
#include "vm/gc/WriteBarrier.h"

namespace razuvez {

ScopeChain::ScopeChain(DispatchTable* table, AbcEnv* abcEnv, ScopeTypes* types)
    : m_dispatchTable(table), m_abcEnv(abcEnv), m_scopeTypes(types)
{
}

ScopeChain* ScopeChain::allocate(TVgc::GC* gc, DispatchTable* table, AbcEnv* abcEnv, ScopeTypes* types)
{
    const int32_t count = types->visibleCount();
    // One Atom is already part of the object, so 3 visible entries need room for 2 more, and 0 or
    // 1 need none.
    const size_t extra = count > 1 ? size_t(count - 1) * sizeof(Atom) : 0;
    void* memory = gc->allocateExtra(sizeof(ScopeChain), extra,
                                     TVgc::GC::Zero | TVgc::GC::Finalize | TVgc::GC::ContainsPointers |
                                         TVgc::GC::ExactTrace);
    return new (memory) ScopeChain(table, abcEnv, types);
}

// The outer chain's size is not checked against the new one, so `types` must count at least as
// many visible entries. Types built by ScopeTypes::create on the outer chain's types do, since
// they begin with those entries.
ScopeChain* ScopeChain::create(TVgc::GC* gc, DispatchTable* table, AbcEnv* abcEnv, ScopeTypes* types,
                               const ScopeChain* outer, Namespace* defaultXmlNamespace)
{
    ScopeChain* chain = allocate(gc, table, abcEnv, types);
    TVgc::GC::writeBarrierRC(gc, chain, &chain->m_defaultXmlNamespace, defaultXmlNamespace);
    if (outer)
        chain->copyValuesFrom(gc, outer, outer->size());
    return chain;
}

ScopeChain* ScopeChain::copyFor(TVgc::GC* gc, DispatchTable* table, AbcEnv* abcEnv, ScopeTypes* types)
{
    if (table == m_dispatchTable && abcEnv == m_abcEnv)
        return this;
    ScopeTypes* newTypes = types ? types : m_scopeTypes->copyFor(gc, table->traits());
    ScopeChain* chain = allocate(gc, table, abcEnv, newTypes);
    TVgc::GC::writeBarrierRC(gc, chain, &chain->m_defaultXmlNamespace, m_defaultXmlNamespace);
    // A different types record may count fewer entries than this chain holds.
    const int32_t count = size() < chain->size() ? size() : chain->size();
    chain->copyValuesFrom(gc, this, count);
    return chain;
}

ScopeChain::~ScopeChain()
{
    // Inside a sweep the values may already be dead; their counts die with them.
    if (!collector()->isSweeping())
        clearAtoms(m_values, size_t(size()));
    TVgc::GC::clearRCSlot(&m_defaultXmlNamespace);
}

// Hidden entries in the types have no value slot, hence the visible count and not the total.
int32_t ScopeChain::size() const
{
    return m_scopeTypes->visibleCount();
}

void ScopeChain::copyValuesFrom(TVgc::GC* gc, const ScopeChain* source, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        initAtomSlot(gc, this, &m_values[i], source->m_values[i]);
}

// The index is not checked; it must lie from 0 to size() - 1.
void ScopeChain::setValue(TVgc::GC* gc, int32_t index, Atom value)
{
    storeAtomWithBarrier(gc, this, &m_values[index], value);
}

// The chain is allocated for exact tracing, so a new field that refers to a collected object has
// to be marked here too.
bool ScopeChain::gcTrace(TVgc::GC* gc, size_t)
{
    gc->markReference(m_dispatchTable);
    gc->markReference(m_abcEnv);
    gc->markReference(m_scopeTypes);
    gc->markReference(m_defaultXmlNamespace);
    for (int32_t i = 0; i < size(); ++i)
        gc->markAtom(m_values[i]);
    return false;
}

} // namespace razuvez
