/*
 * A doubly linked list threaded through the filters themselves, so a filter can be in one list at
 * a time.
 */
#include "player/render/filters/NodeList.h"

#include "player/render/filters/BitmapFilter.h"

namespace coreplayer {

void NodeList::append(std::unique_ptr<BitmapFilter> filter)
{
    // From here the list owns the filter and clear() deletes it.
    BitmapFilter* added = filter.release();
    added->m_previousFilter = m_tail;
    added->m_nextFilter = nullptr;
    if (m_tail)
        m_tail->m_nextFilter = added;
    else
        m_head = added;
    m_tail = added;
    ++m_count;
}

void NodeList::clear()
{
    while (BitmapFilter* filter = m_head) {
        // The next link is read before the filter holding it is deleted.
        m_head = filter->m_nextFilter;
        delete filter;
    }
    m_tail = nullptr;
    m_count = 0;
}

void NodeList::transferTo(const NodeList& other)
{
    // Without this test, clear() would delete the very filters to be cloned.
    if (&other == this)
        return;
    clear();
    for (const BitmapFilter* filter = other.m_head; filter; filter = filter->m_nextFilter)
        append(filter->clone());
}

bool NodeList::equals(const NodeList& a, const NodeList& b)
{
    if (&a == &b)
        return true;
    if (a.m_count != b.m_count)
        return false;
    for (const BitmapFilter *x = a.m_head, *y = b.m_head; x && y; x = x->m_nextFilter, y = y->m_nextFilter)
        if (!x->equals(*y))
            return false;
    return true;
}

} // namespace coreplayer
