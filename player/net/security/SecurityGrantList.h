#pragma once

// The domains that allowDomain and allowInsecureDomain opened a context or a
// domain record to, in the order they were granted.

#include <cstdint>

#include "player/net/UrlResolution.h"

namespace coreplayer {

struct SecurityGrant {
    enum Kind : uint8_t { kOneDomain = 0, kAnyDomain = 1 };
    Kind kind = kOneDomain;
    UrlResolution url;
    bool allowInsecure = false;
    SecurityGrant* next = nullptr;
};

class SecurityGrantList {
public:
    SecurityGrantList() = default;
    SecurityGrantList(const SecurityGrantList&) = delete;
    SecurityGrantList& operator=(const SecurityGrantList&) = delete;
    ~SecurityGrantList() { clear(); }

    void addDomain(const UrlResolution& url, bool allowInsecure);
    void addAny(bool allowInsecure);
    void clear();
    const SecurityGrant* first() const { return m_head; }

private:
    void append(SecurityGrant* grant);

    SecurityGrant* m_head = nullptr;
    SecurityGrant* m_tail = nullptr;
};

} // namespace coreplayer
