#pragma once

// An IPv4 or IPv6 address as the sandbox compares hosts: parsed from the
// literal forms a URL, a policy file or a socket may carry, and printed in
// one canonical text so that two spellings of an address are one host.

#include <cstdint>

#include "player/core/util/ZephylString.h"

struct sockaddr;

namespace coreplayer {

class IPAddress {
public:
    enum Kind : int32_t { kIPv4 = 1, kIPv6 = 2, kNone = 3 };

    IPAddress() { clear(); }

    Kind kind() const { return m_kind; }
    const uint8_t* bytes() const { return m_bytes; }

    // False, leaving the address empty, for a family other than IPv4 or
    // IPv6 or a null address.
    bool fromSocketAddress(const sockaddr* address);

    bool isLoopback() const;
    bool isUnspecified() const;
    // IPv6 of twelve zero bytes that is neither loopback nor unspecified.
    bool isIPv4Compatible() const;
    // IPv6 of ten zero bytes, then two of 0xFF.
    bool isIPv4Mapped() const;
    bool isPrivate() const;
    bool isLinkLocal() const;

    bool parseIPv4(const char* begin, const char* end);
    bool parseIPv6(const char* begin, const char* end);
    void clear();

private:
    bool ipv6HasZeroPrefix(int32_t count) const;

    uint8_t m_bytes[16];
    Kind m_kind;
};

// The whole text as an IPv6 literal (inside brackets exactly when
// bracketed) or a dotted IPv4 literal; otherwise the address is emptied.
bool parseAddressLiteral(IPAddress& address, const char* text, bool bracketed);
bool parseAddressLiteral(IPAddress& address, const char* text, int32_t length, bool bracketed);
// Dotted IPv4, or IPv6 in brackets: "::" alone, "::1", "::ffff:" or "::"
// before a dotted tail, else eight lower-case groups; empty for none.
ZephylString formatAddressLiteral(const IPAddress& address);

} // namespace coreplayer
