/*
 * Builds and releases scope chains, where a link holds one count on its object and one on the next
 * link.
 */
#include "player/core/legacy/ScopeLink.h"

#include "player/core/legacy/ScriptObject.h"
#include "vm/gc/WriteBarrier.h"

namespace coreplayer {

int32_t ScopeLink::chainLength() const
{
    int32_t length = 0;
    for (const ScopeLink* link = this; link; link = link->m_next)
        ++length;
    return length;
}

ScopeLink* ScopeLink::prepend(ScriptObject* object, ScopeLink* next, ScriptVariable* record, uint64_t value)
{
    // At the limit the new object is left out and the caller gets the old chain back; a null next
    // starts a chain of one.
    if (next && next->chainLength() >= kMaxLinks)
        return next;
    TVgc::GC* gc = object->collector();
    auto* link = new (gc) ScopeLink();
    object->incrementRef();
    link->m_holder = object;
    TVgc::GC::writeBarrierRC(gc, link, &link->m_next, next);
    // Plain copies that take no count.
    link->m_record = record;
    link->m_value = value;
    return link;
}

ScopeLink::~ScopeLink()
{
    if (m_holder)
        m_holder->decrementRef();
    m_holder = nullptr;
    TVgc::GC::clearRCSlot(&m_next);
}

} // namespace coreplayer
