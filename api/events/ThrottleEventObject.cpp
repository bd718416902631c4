#include "api/events/ThrottleEventObject.h"

#include "vm/core/String.h"
#include "vm/gc/WriteBarrier.h"

namespace coreplayer::api {

ThrottleEventObject::~ThrottleEventObject() { TVgc::GC::clearRCSlot(&m_state); }

bool ThrottleEventObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    EventObject::gcTrace(gc, cursor);
    gc->markReference(m_state);
    return false;
}

void ThrottleEventObject::setState(razuvez::String* state, double targetFrameRate)
{
    TVgc::GC::writeBarrierRC(gc(), this, &m_state, state);
    m_targetFrameRate = targetFrameRate;
}

} // namespace coreplayer::api
