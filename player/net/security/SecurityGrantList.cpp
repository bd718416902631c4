/*
 * Keeps grants in a singly linked list of heap nodes that the list owns, appending at the tail so
 * that a walk from first() meets them in the order they were added.
 */
#include "player/net/security/SecurityGrantList.h"

namespace coreplayer {

void SecurityGrantList::addDomain(const UrlResolution& url, bool allowInsecure)
{
    SecurityGrant* grant = new SecurityGrant;
    grant->kind = SecurityGrant::kOneDomain;
    grant->url = url;
    grant->allowInsecure = allowInsecure;
    append(grant);
}

void SecurityGrantList::addAny(bool allowInsecure)
{
    SecurityGrant* grant = new SecurityGrant;
    grant->kind = SecurityGrant::kAnyDomain;
    grant->allowInsecure = allowInsecure;
    append(grant);
}

void SecurityGrantList::append(SecurityGrant* grant)
{
    if (m_tail)
        m_tail->next = grant;
    else
        m_head = grant;
    m_tail = grant;
}

void SecurityGrantList::clear()
{
    while (m_head) {
        SecurityGrant* next = m_head->next;
        delete m_head;
        m_head = next;
    }
    // Without this reset the next append would write through a pointer to a deleted node.
    m_tail = nullptr;
}

} // namespace coreplayer
