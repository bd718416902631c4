#include "player/core/player/ListenerList.h"

namespace coreplayer {

ListenerNode::ListenerNode(ListenerList* list)
{
    if (list)
        list->add(this);
}

ListenerNode::~ListenerNode()
{
    if (m_owner)
        m_owner->remove(this);
}

ListenerList::~ListenerList()
{
    while (m_head)
        unlink(m_head);
}

void ListenerList::add(ListenerNode* node)
{
    if (node->m_owner == this)
        return;
    linkAtHead(node);
}

void ListenerList::remove(ListenerNode* node)
{
    if (node->m_owner == this)
        unlink(node);
}

void ListenerList::linkAtHead(ListenerNode* node)
{
    node->m_next = m_head;
    node->m_prev = nullptr;
    if (m_head)
        m_head->m_prev = node;
    else
        m_tail = node;
    m_head = node;
    node->m_owner = this;
}

void ListenerList::unlink(ListenerNode* node)
{
    if (node->m_prev)
        node->m_prev->m_next = node->m_next;
    else
        m_head = node->m_next;
    if (node->m_next)
        node->m_next->m_prev = node->m_prev;
    else
        m_tail = node->m_prev;
    node->m_next = nullptr;
    node->m_prev = nullptr;
    node->m_owner = nullptr;
}

void ListenerList::notifyAll()
{
    for (ListenerNode* node = m_head; node;) {
        ListenerNode* next = node->m_next;
        node->notify();
        node = next;
    }
}

bool ListenerList::allReady()
{
    for (ListenerNode* node = m_head; node; node = node->m_next) {
        if (!node->isReady())
            return false;
    }
    return true;
}

double ListenerList::totalValue()
{
    double total = 0;
    for (ListenerNode* node = m_head; node;) {
        ListenerNode* next = node->m_next;
        total += node->nodeValue();
        node = next;
    }
    return total;
}

} // namespace coreplayer
