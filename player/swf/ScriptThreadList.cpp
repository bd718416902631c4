/*
 * Keeps a singly linked list of thread pointers, which it does not own, and a chain of the
 * iterators now walking it. An iterator links itself in on construction and out on destruction, so
 * it must end before the list does. Removal looks through that chain before an element is freed.
 */
#include "player/swf/ScriptThreadList.h"

#include <new>

#include "vm/gc/SystemAlloc.h"

namespace coreplayer {

ScriptThreadList::~ScriptThreadList()
{
    while (Element* element = m_head) {
        m_head = element->next;
        TVgc::systemFree(element);
    }
}

void ScriptThreadList::add(ScriptThread* thread)
{
    m_head = new (TVgc::systemAlloc(sizeof(Element))) Element{thread, m_head};
}

void ScriptThreadList::remove(ScriptThread* thread)
{
    // link is the pointer that leads to the element, so unlinking the head needs no separate case.
    for (Element** link = &m_head; *link; link = &(*link)->next) {
        Element* element = *link;
        if (element->thread == thread) {
            *link = element->next;
            freeElement(element);
            return;
        }
    }
}

bool ScriptThreadList::contains(const ScriptThread* thread) const
{
    for (const Element* element = m_head; element; element = element->next) {
        if (element->thread == thread)
            return true;
    }
    return false;
}

void ScriptThreadList::freeElement(Element* element)
{
    // With A, B, C and a walk that has just returned A, m_current is B; removing B moves it on to
    // C before B is freed.
    for (ScriptThreadListIterator* it = m_iterators; it; it = it->m_next) {
        if (it->m_current == element)
            it->m_current = element->next;
    }
    TVgc::systemFree(element);
}

ScriptThreadListIterator::ScriptThreadListIterator(ScriptThreadList& list)
    : m_list(list), m_current(list.m_head), m_next(list.m_iterators)
{
    list.m_iterators = this;
}

ScriptThreadListIterator::~ScriptThreadListIterator()
{
    for (ScriptThreadListIterator** link = &m_list.m_iterators; *link; link = &(*link)->m_next) {
        if (*link == this) {
            *link = m_next;
            return;
        }
    }
}

ScriptThread* ScriptThreadListIterator::next()
{
    if (!m_current)
        return nullptr;
    ScriptThread* thread = m_current->thread;
    m_current = m_current->next;
    return thread;
}

} // namespace coreplayer
