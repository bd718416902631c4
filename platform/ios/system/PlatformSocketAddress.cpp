/*
 * Keeps a socket address as raw bytes in a fixed store and views them as IPv4 or IPv6 according to
 * the stored family. The setters empty the store before filling it, so bytes of a longer earlier
 * address never reach a comparison. Ports are given in host order and stored in network order.
 */
#include "platform/ios/system/PlatformSocketAddress.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstring>

namespace vyr {

// Lengths 0 to 128 are accepted. A length of 0 copies nothing and gives a valid address of family
// 0, and bytes may then be null.
void PlatformSocketAddress::setRaw(const void* bytes, int32_t length)
{
    m_storage = {};
    if (length < 0 || length > kStorageBytes) {
        m_valid = false;
        m_length = 0;
        return;
    }
    if (length > 0)
        std::memcpy(&m_storage, bytes, size_t(length));
    m_length = length;
    m_valid = true;
}

// The emptied store also leaves the port at 0, which lets a bind choose one.
void PlatformSocketAddress::setAny(int32_t family)
{
    m_storage = {};
    if (family == AF_INET6) {
        auto* any = reinterpret_cast<sockaddr_in6*>(&m_storage);
        any->sin6_family = AF_INET6;
        any->sin6_addr = in6addr_any;
        m_length = sizeof(sockaddr_in6);
        m_valid = true;
    } else if (family == AF_INET) {
        auto* any = reinterpret_cast<sockaddr_in*>(&m_storage);
        any->sin_family = AF_INET;
        any->sin_addr.s_addr = htonl(INADDR_ANY);
        m_length = sizeof(sockaddr_in);
        m_valid = true;
    }
}

// Does nothing on an invalid address or one of another family.
void PlatformSocketAddress::setPort(uint16_t port)
{
    if (!m_valid)
        return;
    if (family() == AF_INET)
        reinterpret_cast<sockaddr_in*>(&m_storage)->sin_port = htons(port);
    else if (family() == AF_INET6)
        reinterpret_cast<sockaddr_in6*>(&m_storage)->sin6_port = htons(port);
}

PlatformSocketAddress PlatformSocketAddress::withPort(uint16_t port) const
{
    PlatformSocketAddress copy = *this;
    copy.setPort(port);
    return copy;
}

// Two invalid addresses are equal; a valid and an invalid one are not. The whole structure is
// compared, 16 or 28 bytes, so the port counts, and for IPv6 the scope too. Addresses of another
// family never match, not even themselves.
bool PlatformSocketAddress::equals(const PlatformSocketAddress& other) const
{
    if (!m_valid || !other.m_valid)
        return m_valid == other.m_valid;
    if (family() != other.family())
        return false;
    size_t compared = 0;
    if (family() == AF_INET)
        compared = sizeof(sockaddr_in);
    else if (family() == AF_INET6)
        compared = sizeof(sockaddr_in6);
    else
        return false;
    return std::memcmp(&m_storage, &other.m_storage, compared) == 0;
}

// Compares copies with port 0, so the same host at ports 80 and 443 matches and both originals
// keep their ports.
bool PlatformSocketAddress::equalsIgnoringPort(const PlatformSocketAddress& other) const
{
    return withPort(0).equals(other.withPort(0));
}

} // namespace vyr
