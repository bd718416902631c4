/*
 * Maintains a node's place in a doubly linked list without allocating, so linking cannot fail and
 * leaving takes constant time.
 */
#include "player/core/player/GLResourceNode.h"

#include "player/core/player/GLResourceList.h"

namespace coreplayer {

GLResourceNode::GLResourceNode(GLResourceList* list)
{
    if (list)
        link(*list);
}

GLResourceNode::~GLResourceNode()
{
    unlink();
}

void GLResourceNode::link(GLResourceList& list)
{
    if (m_list == &list)
        return;
    // Besides leaving the old list this nulls m_previous, which the new head needs: unlink takes a
    // null m_previous to mean that m_head must be moved.
    unlink();
    m_list = &list;
    m_next = list.m_head;
    if (m_next)
        m_next->m_previous = this;
    list.m_head = this;
}

void GLResourceNode::unlink()
{
    if (!m_list)
        return;
    if (m_previous)
        m_previous->m_next = m_next;
    else
        m_list->m_head = m_next;
    if (m_next)
        m_next->m_previous = m_previous;
    m_next = nullptr;
    m_previous = nullptr;
    m_list = nullptr;
}

} // namespace coreplayer
