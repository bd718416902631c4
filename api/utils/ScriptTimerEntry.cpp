#include "api/utils/ScriptTimerEntry.h"

#include "api/utils/TimerObject.h"
#include "vm/gc/GC.h"
#include "vm/gc/WriteBarrier.h"

namespace coreplayer::api {

ScriptTimerEntry::ScriptTimerEntry(CorePlayer& player, TimerObject* timer, PlayerMovie* owner,
                                   SecurityContext* ownerContext, double intervalMs)
    : GCRoot(TVgc::GC::collectorOf(timer), Tracing::Exact),
      IntervalTimer(player, intervalMs, true, owner),
      m_ownerContext(ownerContext)
{
    // Counted as well as traced: the zero-count reap frees what only a root holds.
    TVgc::GC::writeBarrierRCAtSlot(&m_timer, timer);
}

ScriptTimerEntry::~ScriptTimerEntry()
{
    if (!m_timer)
        return;
    m_timer->forgetEntry(this);
    TVgc::GC::clearRCSlot(&m_timer);
}

bool ScriptTimerEntry::gcTrace(TVgc::GC* gc, size_t)
{
    gc->markReference(m_ownerContext);
    gc->markReference(m_timer);
    return false;
}

void ScriptTimerEntry::fire()
{
    // Held here too: the tick may stop the timer, which lets it go.
    if (TimerObject* timer = m_timer)
        timer->fire();
}

void ScriptTimerEntry::detach()
{
    if (m_timer)
        TVgc::GC::clearRCSlot(&m_timer);
    setDone();
}

void ScriptTimerEntry::timerFinalized()
{
    m_timer = nullptr;
    setDone();
}

} // namespace coreplayer::api
