/*
 * Keeps waiters in a doubly linked list of nodes that the waiting threads own, and wakes by
 * marking nodes and then broadcasting, so that each thread finds out from its own node whether it
 * was meant.
 */
#include "vm/builtins/concurrent/WaitNotifyMonitor.h"

namespace razuvez {

void WaitNotifyMonitor::append(WaiterNode* node)
{
    node->next = nullptr;
    node->previous = m_tail;
    node->woken = false;
    if (m_tail)
        m_tail->next = node;
    else
        m_head = node;
    m_tail = node;
}

void WaitNotifyMonitor::unlink(WaiterNode* node)
{
    if (node->previous)
        node->previous->next = node->next;
    else
        m_head = node->next;
    if (node->next)
        node->next->previous = node->previous;
    else
        m_tail = node->previous;
    node->next = nullptr;
    node->previous = nullptr;
    if (m_head)
        notifyAll();
}

void WaitNotifyMonitor::notifyWaiter()
{
    for (WaiterNode* node = m_head; node; node = node->next) {
        // A marked node stays listed until its thread leaves. Skipping it lets two quick notifies
        // with A and B waiting mark A, then B.
        if (!node->woken) {
            node->woken = true;
            notifyAll();
            return;
        }
    }
}

void WaitNotifyMonitor::notifyAllWaiters()
{
    bool any = false;
    for (WaiterNode* node = m_head; node; node = node->next) {
        any = any || !node->woken;
        node->woken = true;
    }
    if (any)
        notifyAll();
}

} // namespace razuvez
