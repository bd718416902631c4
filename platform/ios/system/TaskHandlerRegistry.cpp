/*
 * Keeps handlers in a singly linked list and answers with the first whose matches function accepts
 * the executable.
 */
#include "platform/ios/system/TaskHandlerRegistry.h"

namespace coreplayer {

TaskHandlerRegistry::~TaskHandlerRegistry()
{
    while (Node* node = m_head) {
        m_head = node->next;
        delete node;
    }
}

// The list owns its nodes but not the handlers, which must stay alive while find can reach them.
void TaskHandlerRegistry::add(const TaskHandler* handler) { m_head = new Node{m_head, handler}; }

const TaskHandler* TaskHandlerRegistry::find(const char* executable) const
{
    for (const Node* node = m_head; node; node = node->next) {
        if (node->handler->matches(node->handler, executable))
            return node->handler;
    }
    return nullptr;
}

TaskHandlerRegistry& TaskHandlerRegistry::process()
{
    static TaskHandlerRegistry registry;
    return registry;
}

} // namespace coreplayer
