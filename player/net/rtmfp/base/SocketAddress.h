#pragma once

// The library's endpoint: an IPv4 or IPv6 socket address kept in the
// protocol's own record (a length byte, family 2 or 30, the port in network
// order), since those bytes feed its hashes and ordering, with the 2-bit
// origin that addresses exchanged between peers carry. The system's socket
// addresses are converted only at the socket boundary.

#include <sys/socket.h>

#include <cstdint>

#include "player/net/rtmfp/base/KeyComparator.h"
#include "player/net/rtmfp/base/SlotList.h"

namespace coreplayer::rtmfp {

class SocketAddress : public RefObject {
public:
    static constexpr uint8_t kFamilyIPv4 = 2;
    static constexpr uint8_t kFamilyIPv6 = 30;
    static constexpr uint32_t kMaxWireLength = 19;
    // Longest text: a bracket, 39 address characters, a bracket, a colon
    // and five digits, with the terminator.
    static constexpr uint32_t kTextCapacity = 48;
    enum TextOptions : uint32_t { kAddressOnly = 1 };

    uint8_t family() const { return m_storage[1]; }
    // 16, 28, or 0 for an unsupported family.
    uint32_t sockaddrLength() const;
    uint32_t addressLength() const;
    const uint8_t* addressBytes() const;
    uint16_t port() const;
    bool setPort(uint16_t port);
    uint32_t origin() const { return m_origin; }
    void setOrigin(uint32_t origin) { m_origin = origin & 3; }

    // From and to the system's socket addresses (AF_INET, AF_INET6); the
    // origin is left as it was.
    bool setFromSockaddr(const sockaddr* address);
    // Fails for an unsupported family or too little room; the size in length.
    bool copySockaddr(sockaddr* destination, socklen_t* length) const;
    bool copyFrom(const SocketAddress* other);
    // With convert, IPv4 and its mapped IPv6 form turn into each other
    // (other IPv6 addresses do not become IPv4); without, the address is
    // zeros of the new family. The port stays.
    bool setFamily(uint8_t family, bool convert);

    // The 7- or 19-byte form inside chunks; an unsupported family writes 7
    // zero bytes.
    uint32_t toWire(uint8_t* destination) const;
    // Bytes read, 0 on failure; a null end means 19 bytes are there.
    uint32_t fromWire(const uint8_t* start, const uint8_t* end);
    // Characters written before the terminator; 0 for an unsupported family.
    uint32_t toText(char* buffer, uint32_t options) const;

    // The content hash of the family, port and address (flow information,
    // scope and origin do not count); 0 for an unsupported family.
    uint32_t hash() const;
    bool equals(const SocketAddress* other) const;
    // The family, port and address in 28 bytes, the image that hash reads.
    uint32_t canonicalImage(uint8_t image[28]) const;

private:
    bool supported() const { return family() == kFamilyIPv4 || family() == kFamilyIPv6; }
    void clearFor(uint8_t family);

    uint8_t m_storage[28] = {};
    uint32_t m_origin = 0;
};

// A new retaining list of new addresses in array order; null entries and
// unsupported families are passed over; null for no array with a count.
SlotList* addressListFromSockaddrs(const sockaddr* const* addresses, uint32_t count);

// Addresses in the order of a hash keyed by a random key of this
// comparator over their canonical image, equal by family, port and
// address: peers choose the addresses they announce, and under the unkeyed
// hash could make them collide.
class SocketAddressKeyComparator : public KeyedHashComparator {
public:
    bool equal(const void* a, const void* b) const override;
    uint64_t keyedHash(const void* address) const override;
};

} // namespace coreplayer::rtmfp
