#include "vm/exec/DispatchTable.h"

#include "vm/abc/Traits.h"
#include "vm/core/VmCore.h"
#include "vm/gc/WriteBarrier.h"

namespace razuvez {

DispatchTable* DispatchTable::create(VmCore* core, Traits* traits, DispatchTable* base, Toplevel* toplevel)
{
    return new (core->gc(), TVgc::GC::Zero | TVgc::GC::Finalize) DispatchTable(traits, base, toplevel);
}

DispatchTable::DispatchTable(Traits* traits, DispatchTable* base, Toplevel* toplevel)
    : m_toplevel(toplevel), m_base(base), m_traits(traits), m_traitsWord(traits->dispatchTableWord())
{
}

void DispatchTable::setInstanceTable(DispatchTable* table)
{
    TVgc::GC::writeBarrier(collector(), this, &m_instanceTable, table);
}

bool DispatchTable::gcTrace(TVgc::GC* gc, size_t)
{
    gc->markReference(m_toplevel);
    gc->markReference(m_base);
    gc->markReference(m_instanceTable);
    gc->markReference(m_traits);
    return false;
}

} // namespace razuvez
