#include "player/core/vm/ScriptDomainSlots.h"

#include "player/core/vm/PlayerToplevel.h"
#include "vm/core/DomainEnv.h"
#include "vm/gc/GC.h"
#include "vm/gc/WriteBarrier.h"

namespace coreplayer {

ScriptDomainSlots* ScriptDomainSlots::create(TVgc::GC* gc)
{
    return new (gc, TVgc::GC::Zero) ScriptDomainSlots();
}

bool ScriptDomainSlots::gcTrace(TVgc::GC* gc, size_t)
{
    gc->markReference(m_toplevel);
    gc->markReference(m_domainEnv);
    return false;
}

void ScriptDomainSlots::store(PlayerToplevel* toplevel, razuvez::DomainEnv* domainEnv)
{
    TVgc::GC* gc = TVgc::GC::collectorOf(this);
    TVgc::GC::writeBarrier(gc, this, &m_toplevel, toplevel);
    TVgc::GC::writeBarrier(gc, this, &m_domainEnv, domainEnv);
}

void ScriptDomainSlots::drop() { store(nullptr, nullptr); }

} // namespace coreplayer
