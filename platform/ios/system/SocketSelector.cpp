/*
 * Keeps the members in a list threaded through their own next pointers and turns each wait into a
 * poll over a fresh snapshot of their descriptors. The selector does not own its nodes, and a node
 * can sit in one list at a time, so it must be removed before it is destroyed.
 */
#include "platform/ios/system/SocketSelector.h"

#include <poll.h>

#include <cerrno>
#include <cstddef>
#include <vector>

namespace vyr {

void SocketSelector::add(SocketWaitNode* node)
{
    SocketWaitNode** link = &m_head;
    while (*link)
        link = &(*link)->next;
    node->next = nullptr;
    *link = node;
}

void SocketSelector::remove(SocketWaitNode* node)
{
    for (SocketWaitNode** link = &m_head; *link; link = &(*link)->next) {
        if (*link == node) {
            *link = node->next;
            node->next = nullptr;
            return;
        }
    }
}

int32_t SocketSelector::wait(int32_t timeoutMs, bool* failed)
{
    *failed = false;
    std::vector<pollfd> wanted;
    std::vector<SocketWaitNode*> members;
    for (SocketWaitNode* node = m_head; node; node = node->next) {
        const int fd = node->descriptor();
        if (fd < 0)
            continue;
        members.push_back(node);
        // With three members of which the second has no descriptor, the third gets number 2, and
        // the second keeps its number from an earlier wait.
        node->index = int32_t(members.size());
        wanted.push_back(pollfd{fd, POLLIN, 0});
    }
    int ready;
    do {
        ready = poll(wanted.data(), wanted.size(), timeoutMs);
    } while (ready < 0 && errno == EINTR);
    if (ready < 0) {
        *failed = true;
        return 0;
    }
    for (std::size_t i = 0; ready > 0 && i < wanted.size(); ++i) {
        if (wanted[i].revents == 0)
            continue;
        if (members[i]->consume())
            return members[i]->index;
        *failed = true;
        return 0;
    }
    return 0;
}

} // namespace vyr
