/*
 * Builds a domain in one collector allocation that ends with a flat copy of its ancestor chain,
 * then attaches four hash tables. The constructor runs before initTables(), which reads m_core to
 * reach the collector. Bases are found by index without walking from parent to parent, and
 * gcTrace() reports both tables and ancestors.
 */
#include "vm/core/Domain.h"

#include "vm/core/MultinameHashtable.h"
#include "vm/core/VmCore.h"
#include "vm/gc/WriteBarrier.h"

namespace razuvez {

Domain* Domain::create(VmCore* core, Domain* parent)
{
    const int32_t baseCount = parent ? parent->baseCount() + 1 : 1;
    const size_t size = sizeof(Domain) + size_t(baseCount) * sizeof(Domain*);
    void* memory = core->gc()->allocate(size, TVgc::GC::Zero | TVgc::GC::ContainsPointers | TVgc::GC::ExactTrace);
    Domain* domain = new (memory) Domain(core, parent, baseCount);
    domain->initTables();
    return domain;
}

Domain::Domain(VmCore* core, Domain* parent, int32_t baseCount) : m_core(core), m_baseCount(baseCount)
{
    Domain** chain = bases();
    chain[0] = this;
    // A parent whose chain is [P, R] gives [this, P, R]. For a root baseCount is 1, so the loop
    // never touches the null parent.
    for (int32_t i = 1; i < baseCount; ++i)
        chain[i] = parent->base(i - 1);
}

void Domain::initTables()
{
    TVgc::GC* gc = m_core->gc();
    const auto store = MultinameHashtable::ValueStore::kCollectorPointer;
    TVgc::GC::writeBarrier(gc, this, &m_namedTraits, MultinameHashtable::create(gc, store, kInitialTableCapacity));
    TVgc::GC::writeBarrier(gc, this, &m_traitsCache, MultinameHashtable::create(gc, store, kInitialTableCapacity));
    TVgc::GC::writeBarrier(gc, this, &m_namedScripts, MultinameHashtable::create(gc, store, 0));
    TVgc::GC::writeBarrier(gc, this, &m_scriptsCache, MultinameHashtable::create(gc, store, 0));
}

bool Domain::gcTrace(TVgc::GC* gc, size_t)
{
    gc->markReference(m_namedTraits);
    gc->markReference(m_traitsCache);
    gc->markReference(m_namedScripts);
    gc->markReference(m_scriptsCache);
    for (int32_t i = 1; i < m_baseCount; ++i)
        gc->markReference(base(i));
    return false;
}

} // namespace razuvez
