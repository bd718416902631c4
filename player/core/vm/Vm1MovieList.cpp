#include "player/core/vm/Vm1MovieList.h"

#include "vm/gc/GC.h"

namespace coreplayer {

void Vm1MovieList::link(Vm1MovieEntry* entry)
{
    entry->m_previous = nullptr;
    entry->m_next = m_head;
    if (m_head)
        m_head->m_previous = entry;
    m_head = entry;
}

void Vm1MovieList::unlink(Vm1MovieEntry* entry)
{
    if (entry->m_coreDetached)
        return;
    if (entry->m_previous)
        entry->m_previous->m_next = entry->m_next;
    else
        m_head = entry->m_next;
    if (entry->m_next)
        entry->m_next->m_previous = entry->m_previous;
    entry->m_next = entry->m_previous = nullptr;
}

void Vm1MovieList::sweep(bool teardown)
{
    for (Vm1MovieEntry* entry = m_head; entry;) {
        // Detaching may unlink the entry.
        Vm1MovieEntry* next = entry->m_next;
        if (teardown) {
            entry->m_coreDetached = true;
            entry->m_next = entry->m_previous = nullptr;
        } else if (!(*TVgc::GC::bitsOf(entry->collectedObject()) & TVgc::ObjectBits::Mark)) {
            entry->detachNode();
        }
        entry = next;
    }
    if (teardown)
        m_head = nullptr;
}

} // namespace coreplayer
