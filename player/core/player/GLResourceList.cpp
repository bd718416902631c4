/*
 * Walks the intrusive list of GL resource nodes to release, restore or measure them; the links
 * themselves are changed by the nodes' link and unlink.
 */
#include "player/core/player/GLResourceList.h"

#include "player/core/player/GLResourceNode.h"

namespace coreplayer {

GLResourceList::~GLResourceList()
{
    // unlink moves m_head to the next node, which is what ends this loop.
    while (m_head)
        m_head->unlink();
}

int64_t GLResourceList::size() const
{
    int64_t total = 0;
    for (const GLResourceNode* node = m_head; node; node = node->next())
        total += node->size();
    return total;
}

void GLResourceList::releaseResources()
{
    // A node may leave the list while it lets its objects go.
    for (GLResourceNode* node = m_head; node;) {
        GLResourceNode* next = node->next();
        node->release();
        node = next;
    }
}

bool GLResourceList::restoreResources()
{
    for (GLResourceNode* node = m_head; node;) {
        GLResourceNode* next = node->next();
        // Nodes restored before the failing one stay restored; nothing is undone here.
        if (!node->restore())
            return false;
        node = next;
    }
    return true;
}

} // namespace coreplayer
