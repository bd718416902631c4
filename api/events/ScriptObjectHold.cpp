#include "api/events/ScriptObjectHold.h"

#include "vm/core/VmObject.h"
#include "vm/gc/GC.h"
#include "vm/gc/WriteBarrier.h"

namespace coreplayer::api {

ScriptObjectHold::ScriptObjectHold(razuvez::VmObject* object)
    : TVgc::GCRoot(TVgc::GC::collectorOf(object), Tracing::Exact)
{
    // Counted as well as traced: the zero-count reap frees what only a root holds.
    TVgc::GC::writeBarrierRCAtSlot(&m_object, object);
}

ScriptObjectHold::~ScriptObjectHold()
{
    TVgc::GC::clearRCSlot(&m_object);
}

bool ScriptObjectHold::gcTrace(TVgc::GC* gc, size_t)
{
    gc->markReference(m_object);
    return false;
}

void CountedScriptHold::hold()
{
    if (m_holds++ == 0)
        m_hold = std::make_unique<ScriptObjectHold>(m_object);
}

void CountedScriptHold::release()
{
    if (m_holds > 0 && --m_holds == 0)
        m_hold.reset();
}

} // namespace coreplayer::api
