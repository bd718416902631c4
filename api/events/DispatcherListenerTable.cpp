#include "api/events/DispatcherListenerTable.h"

#include "api/events/PriorityBucket.h"
#include "player/net/security/SecurityContext.h"
#include "vm/gc/GC.h"

namespace coreplayer::api {

DispatcherListenerTable* DispatcherListenerTable::create(TVgc::GC* gc)
{
    return new (gc, TVgc::GC::Finalize) DispatcherListenerTable();
}

DispatcherListenerTable::DispatcherListenerTable()
    : m_capture(TVgc::GC::collectorOf(this), 1), m_target(TVgc::GC::collectorOf(this), 1),
      m_renderContexts(TVgc::GC::collectorOf(this), 0)
{
}

DispatcherListenerTable::~DispatcherListenerTable() = default;

bool DispatcherListenerTable::gcTrace(TVgc::GC* gc, size_t)
{
    m_capture.gcTrace(gc);
    m_target.gcTrace(gc);
    m_renderContexts.gcTrace(gc);
    return false;
}

void DispatcherListenerTable::holdRenderContext(SecurityContext* context)
{
    if (context && m_renderContexts.indexOf(context) < 0)
        m_renderContexts.add(context);
}

PriorityBucket* DispatcherListenerTable::findBucket(bool capture, int32_t priority, bool create)
{
    TVgc::GCList<PriorityBucket>& list = capture ? m_capture : m_target;
    uint32_t position = 0;
    for (; position < list.length(); ++position) {
        PriorityBucket* bucket = list.get(position);
        if (bucket->priority() == priority)
            return bucket;
        if (bucket->priority() > priority)
            break;
    }
    if (!create)
        return nullptr;
    PriorityBucket* made = PriorityBucket::create(TVgc::GC::collectorOf(this), priority);
    list.insert(position, made, 1);
    return made;
}

} // namespace coreplayer::api
