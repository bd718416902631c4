/*
 * Writes and empties the responder slots only through the collector's functions, so the reference
 * counts stay right as records come and go.
 */
#include "player/net/connection/ResponderList.h"

#include "vm/gc/GC.h"
#include "vm/gc/WriteBarrier.h"

namespace coreplayer {

ResponderList::~ResponderList() { clear(); }

// The record is linked in with null first, because the barrier must write to the slot's final
// address.
void ResponderList::add(int32_t id, razuvez::VmObject* responder)
{
    m_records.push_front({id, nullptr});
    TVgc::GC::writeBarrierRCAtSlot(&m_records.front().responder, responder);
}

// If an id was added twice, the newest record wins.
razuvez::VmObject* ResponderList::find(int32_t id) const
{
    for (const Record& record : m_records) {
        if (record.id == id)
            return record.responder;
    }
    return nullptr;
}

bool ResponderList::remove(int32_t id)
{
    for (auto it = m_records.begin(); it != m_records.end(); ++it) {
        if (it->id == id) {
            // Erasing alone would free the record without giving up its counted reference.
            TVgc::GC::clearRCSlot(&it->responder);
            m_records.erase(it);
            return true;
        }
    }
    return false;
}

void ResponderList::clear()
{
    for (Record& record : m_records)
        TVgc::GC::clearRCSlot(&record.responder);
    m_records.clear();
}

bool ResponderList::gcTrace(TVgc::GC* gc, size_t)
{
    for (const Record& record : m_records)
        gc->markReference(record.responder);
    return false;
}

} // namespace coreplayer
