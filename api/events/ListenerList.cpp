#include "api/events/ListenerList.h"

#include "api/events/ListenerEntry.h"
#include "vm/core/String.h"
#include "vm/gc/GC.h"
#include "vm/gc/WriteBarrier.h"

namespace coreplayer::api {

ListenerList* ListenerList::create(TVgc::GC* gc, razuvez::String* type)
{
    return new (gc, TVgc::GC::Finalize) ListenerList(type);
}

ListenerList::ListenerList(razuvez::String* type) : m_entries(TVgc::GC::collectorOf(this), 1)
{
    TVgc::GC::writeBarrierRC(TVgc::GC::collectorOf(this), this, &m_type, type);
}

ListenerList::~ListenerList() { TVgc::GC::clearRCSlot(&m_type); }

bool ListenerList::gcTrace(TVgc::GC* gc, size_t)
{
    gc->markReference(m_type);
    m_entries.gcTrace(gc);
    return false;
}

ListenerList* ListenerList::copy() const
{
    ListenerList* made = create(TVgc::GC::collectorOf(this), nullptr);
    for (uint32_t i = 0; i < m_entries.length(); ++i)
        made->m_entries.add(m_entries.get(i));
    return made;
}

void ListenerList::purge(uint32_t sweepCount)
{
    if (sweepCount == m_purgedAtSweep)
        return;
    m_purgedAtSweep = sweepCount;
    for (uint32_t i = m_entries.length(); i-- > 0;) {
        if (!m_entries.get(i)->liveListener())
            removeAt(i);
    }
}

bool ListenerList::contains(const ListenerEntry* entry)
{
    if (!m_index && m_entries.length() >= kIndexThreshold)
        buildIndex();
    if (!m_index) {
        for (uint32_t i = 0; i < m_entries.length(); ++i) {
            if (m_entries.get(i)->sameListenerAs(entry))
                return true;
        }
        return false;
    }
    const auto [first, last] = m_index->equal_range(entry->hash());
    for (auto at = first; at != last; ++at) {
        if (at->second->sameListenerAs(entry))
            return true;
    }
    return false;
}

void ListenerList::buildIndex()
{
    m_index = std::make_unique<Index>(127);
    for (uint32_t i = 0; i < m_entries.length(); ++i) {
        ListenerEntry* entry = m_entries.get(i);
        if (entry->liveListener())
            m_index->emplace(entry->hash(), entry);
    }
}

void ListenerList::append(ListenerEntry* entry)
{
    m_entries.add(entry);
    if (m_index)
        m_index->emplace(entry->hash(), entry);
}

void ListenerList::removeAt(uint32_t index)
{
    unindex(m_entries.get(index));
    m_entries.removeAt(index);
}

void ListenerList::unindex(ListenerEntry* entry)
{
    if (!m_index)
        return;
    const auto [first, last] = m_index->equal_range(entry->hash());
    for (auto at = first; at != last; ++at) {
        if (at->second == entry) {
            m_index->erase(at);
            return;
        }
    }
}

int32_t ListenerList::find(razuvez::VmObject* function) const
{
    for (uint32_t i = 0; i < m_entries.length(); ++i) {
        if (m_entries.get(i)->isListener(function))
            return int32_t(i);
    }
    return -1;
}

} // namespace coreplayer::api
