#include "vm/gc/GCEventListener.h"

#include "vm/gc/GC.h"
#include "vm/gc/PresweepCount.h"

namespace TVgc {

GCEventListener::GCEventListener(GC* gc) : m_gc(gc)
{
    if (gc)
        gc->addListener(this);
}

GCEventListener::~GCEventListener()
{
    if (m_gc)
        m_gc->removeListener(this);
}

void GC::addListener(GCEventListener* listener)
{
    listener->m_prev = nullptr;
    listener->m_next = m_listeners;
    if (m_listeners)
        m_listeners->m_prev = listener;
    m_listeners = listener;
}

void GC::removeListener(GCEventListener* listener)
{
    if (listener->m_prev)
        listener->m_prev->m_next = listener->m_next;
    else if (m_listeners == listener)
        m_listeners = listener->m_next;
    if (listener->m_next)
        listener->m_next->m_prev = listener->m_prev;
    listener->m_next = listener->m_prev = nullptr;
}

void GC::unlinkListeners()
{
    while (GCEventListener* listener = m_listeners) {
        m_listeners = listener->m_next;
        listener->m_next = listener->m_prev = nullptr;
        listener->m_gc = nullptr;
    }
}

void GC::runPresweepHooks()
{
    // The last sweep of a dying collector frees everything, read or not.
    if (!m_destroying)
        presweep::enter(m_inPresweep);
    for (GCEventListener* listener = m_listeners; listener;) {
        // A hook may destroy its own listener.
        GCEventListener* next = listener->m_next;
        listener->presweep();
        listener = next;
    }
    presweep::leave(m_inPresweep);
}

void GC::runPostsweepHooks()
{
    for (GCEventListener* listener = m_listeners; listener;) {
        // A hook may destroy its own listener.
        GCEventListener* next = listener->m_next;
        listener->postsweep();
        listener = next;
    }
}

void GC::runPrereapHooks()
{
    for (GCEventListener* listener = m_listeners; listener;) {
        // A hook may destroy its own listener.
        GCEventListener* next = listener->m_next;
        listener->prereap();
        listener = next;
    }
}

void GC::runPostreapHooks()
{
    for (GCEventListener* listener = m_listeners; listener;) {
        // A hook may destroy its own listener.
        GCEventListener* next = listener->m_next;
        listener->postreap();
        listener = next;
    }
}

void GC::runPrereapObjectHooks(void* object)
{
    for (GCEventListener* listener = m_listeners; listener;) {
        // A hook may destroy its own listener.
        GCEventListener* next = listener->m_next;
        listener->prereapObject(object);
        listener = next;
    }
}

} // namespace TVgc
