/*
 * Links requests through their own next fields, with head and tail both null while the chain is
 * empty.
 */
#include "player/core/net/URLRequestChain.h"

#include "player/core/net/URLRequest.h"

namespace coreplayer {

// The request's next is left as it is, so it must arrive null for the chain to end there.
void URLRequestChain::append(URLRequest* request)
{
    if (m_tail)
        m_tail->next = request;
    else
        m_head = request;
    m_tail = request;
}

bool URLRequestChain::replace(URLRequest* request, Same same)
{
    URLRequest* previous = nullptr;
    for (URLRequest* pending = m_head; pending; previous = pending, pending = pending->next) {
        if (!same(*pending, *request))
            continue;
        request->next = pending->next;
        (previous ? previous->next : m_head) = request;
        if (m_tail == pending)
            m_tail = request;
        delete pending;
        return true;
    }
    return false;
}

URLRequest* URLRequestChain::detach()
{
    // The requests stay linked to each other, so the caller can walk on from the returned head.
    URLRequest* chain = m_head;
    m_head = nullptr;
    m_tail = nullptr;
    return chain;
}

} // namespace coreplayer
