/*
 * Opens a work frame in the object's own storage and closes it on destruction; without a core, or
 * if opening fails, it does nothing.
 */
#include "vm/gc/CollectorWorkFrame.h"

#include "vm/gc/GC.h"

namespace TVgc {

CollectorWorkFrame::CollectorWorkFrame(GC* gc, const char* name) : m_core(gc->attachedCore())
{
    if (m_core && !m_core->openWorkFrame(m_storage, name))
        m_core = nullptr;
}

CollectorWorkFrame::~CollectorWorkFrame()
{
    if (m_core)
        m_core->closeWorkFrame(m_storage);
}

void CollectorWorkFrame::takeDueSamples() const
{
    if (m_core)
        m_core->takeDueSamples();
}

} // namespace TVgc
