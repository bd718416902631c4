/*
 * Keeps a player's display lists in a linked chain of collector-allocated elements, newest first,
 * and walks it with DisplayListIterator. A registered iterator puts its address in the manager's
 * m_iterators, so that add and remove can end its walk before it steps onto a freed element. An
 * unregistered walk has no such protection and must not span a change.
 */
#include "player/display/DisplayListManager.h"

#include "vm/gc/WriteBarrier.h"

namespace coreplayer {

void DisplayListManager::add(DisplayList* list)
{
    m_head = new (m_gc, Element::kAllocFlags) Element(list, m_head);
    endRegisteredWalks();
}

// A later element is freed at once; the head is left to the collector,
// since the manager's own slot may be the last that names it.
void DisplayListManager::remove(DisplayList* list)
{
    if (!m_head)
        return;
    endRegisteredWalks();
    if (m_head->displayList == list) {
        m_head = m_head->next;
        return;
    }
    for (Element* previous = m_head; previous->next; previous = previous->next) {
        Element* element = previous->next;
        if (element->displayList != list)
            continue;
        // Unlinked through the write barrier, since the collector tracks this pointer, and before
        // the element is freed.
        TVgc::GC::writeBarrier(m_gc, previous, &previous->next, element->next);
        delete element;
        return;
    }
}

void DisplayListManager::clearIterators()
{
    while (m_iterators.count())
        m_iterators.removeAt(m_iterators.count() - 1);
}

void DisplayListManager::endRegisteredWalks()
{
    for (int32_t i = 0; i < m_iterators.count(); ++i)
        static_cast<DisplayListIterator*>(m_iterators.get(i))->m_current = nullptr;
}

DisplayListIterator::DisplayListIterator(DisplayListManager& manager, bool registered)
    : m_manager(manager), m_current(manager.m_head), m_registered(registered)
{
    if (registered)
        manager.m_iterators.add(this);
}

DisplayListIterator::~DisplayListIterator()
{
    if (!m_registered)
        return;
    const int32_t at = m_manager.m_iterators.indexOf(this);
    // The iterator may be gone from the array already, after clearIterators.
    if (at >= 0)
        m_manager.m_iterators.removeAt(at);
}

DisplayList* DisplayListIterator::next()
{
    if (!m_current)
        return nullptr;
    DisplayList* list = m_current->displayList;
    // Steps on before returning, so the iterator already stands on the following element while the
    // caller uses this list.
    m_current = m_current->next;
    return list;
}

} // namespace coreplayer
