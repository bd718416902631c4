/*
 * Sends and receives datagrams on one descriptor, which is either opened for ordinary traffic or
 * made by a broadcast for itself. The ordinary path is open, then the options and bind, then
 * sendTo and receiveFrom without blocking. A broadcast needs a closed socket and leaves its
 * descriptor open, so a close must come before the next one. The family given to open is kept
 * because group membership depends on it.
 */
#include "platform/ios/system/PlatformUdpSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <unistd.h>

#include <cstring>

#include "platform/ios/system/SocketCalls.h"

namespace vyr {

PlatformUdpSocket::~PlatformUdpSocket()
{
    close();
}

// A descriptor that is already open is kept and only set up again. After a failed option the
// descriptor stays open until close or the destructor.
bool PlatformUdpSocket::open(int32_t family)
{
    m_family = family;
    if (m_fd == -1) {
        m_fd = createSocket(family, SOCK_DGRAM, IPPROTO_UDP);
        if (m_fd == -1)
            return false;
    }
    m_blocking = false;
    const int flags = fcntl(m_fd, F_GETFL);
    if (flags == -1 || fcntl(m_fd, F_SETFL, flags | O_NONBLOCK) != 0)
        return false;
    const int size = kReceiveBufferBytes;
    return setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size) == 0;
}

bool PlatformUdpSocket::close()
{
    if (m_fd == -1)
        return true;
    shutdown(m_fd, SHUT_RDWR);
    const bool closed = ::close(m_fd) == 0;
    // Marks the socket closed even when the system reports an error, so the number is never closed
    // twice.
    m_fd = -1;
    return closed;
}

bool PlatformUdpSocket::bind(const PlatformSocketAddress& address)
{
    return ::bind(m_fd, address.address(), socklen_t(address.length())) == 0;
}

// Both options are needed for several sockets to share a port, and they have to be set before bind
// to count for it.
bool PlatformUdpSocket::setReuse(bool on)
{
    if (m_fd == -1)
        return false;
    const int value = on;
    return setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &value, sizeof value) == 0
           && setsockopt(m_fd, SOL_SOCKET, SO_REUSEPORT, &value, sizeof value) == 0;
}

// The group must be of the socket's family; a mismatch answers false without asking the system.
// Any family other than IPv6 is handled as IPv4.
bool PlatformUdpSocket::setMembership(bool join, const PlatformSocketAddress& group)
{
    if (m_fd == -1)
        return false;
    if (m_family == AF_INET6 && group.family() == AF_INET6) {
        ipv6_mreq request{};
        request.ipv6mr_multiaddr = reinterpret_cast<const sockaddr_in6*>(group.address())->sin6_addr;
        return setsockopt(m_fd, IPPROTO_IPV6, join ? IPV6_JOIN_GROUP : IPV6_LEAVE_GROUP, &request, sizeof request) == 0;
    }
    if (m_family != AF_INET6 && group.family() == AF_INET) {
        ip_mreq request{};
        request.imr_multiaddr = reinterpret_cast<const sockaddr_in*>(group.address())->sin_addr;
        // No particular interface is named, so the system picks one by its routes. The IPv6
        // request does the same with its zeroed index.
        request.imr_interface.s_addr = htonl(INADDR_ANY);
        return setsockopt(m_fd, IPPROTO_IP, join ? IP_ADD_MEMBERSHIP : IP_DROP_MEMBERSHIP, &request, sizeof request) == 0;
    }
    return false;
}

// Receives the group's datagrams from this one sender only. Both addresses must share a family,
// since the level of the option is chosen from the group's alone.
bool PlatformUdpSocket::joinSourceGroup(const PlatformSocketAddress& group, const PlatformSocketAddress& source)
{
    if (!source.isValid() || group.family() != source.family() || m_fd == -1)
        return false;
    group_source_req request{};
    // An address holds at most 128 bytes, the size of each storage in the request, so the copies
    // fit.
    std::memcpy(&request.gsr_group, group.address(), size_t(group.length()));
    std::memcpy(&request.gsr_source, source.address(), size_t(source.length()));
    const int level = group.family() == AF_INET6 ? IPPROTO_IPV6 : IPPROTO_IP;
    return setsockopt(m_fd, level, MCAST_JOIN_SOURCE_GROUP, &request, sizeof request) == 0;
}

bool PlatformUdpSocket::setBroadcast(bool on)
{
    const int value = on;
    return setsockopt(m_fd, SOL_SOCKET, SO_BROADCAST, &value, sizeof value) == 0;
}

// Broadcasting is switched off before each send, so the system refuses a broadcast address here. A
// closed socket fails at that step and gives 0; a failed send gives -1.
int32_t PlatformUdpSocket::sendTo(const void* bytes, int32_t length, const PlatformSocketAddress& address)
{
    if (!setBroadcast(false))
        return 0;
    return int32_t(sendto(m_fd, bytes, size_t(length), MSG_NOSIGNAL, address.address(), socklen_t(address.length())));
}

// On a non-blocking socket 0 is an empty datagram and -1 an error or nothing waiting. The sender
// is recorded for an empty datagram too, and source may be null.
int32_t PlatformUdpSocket::receiveFrom(void* buffer, int32_t size, PlatformSocketAddress* source)
{
    sockaddr_storage sender{};
    socklen_t senderLength = sizeof sender;
    const ssize_t received = recvfrom(m_fd, buffer, size_t(size), 0, reinterpret_cast<sockaddr*>(&sender), &senderLength);
    if (received >= 0 && source && senderLength <= sizeof sender)
        source->setRaw(&sender, int32_t(senderLength));
    if (received == 0)
        return m_blocking ? -1 : 0;
    return int32_t(received);
}

// Answers the bytes sent, or 0 when the socket is already open or cannot be prepared. A failed
// IPv4 send gives -1, while the IPv6 path gives 0.
int32_t PlatformUdpSocket::broadcast(const void* bytes, int32_t length, int32_t port, int32_t family)
{
    if (m_fd != -1)
        return 0;
    if (family == AF_INET6)
        return broadcastToAllNodes(bytes, length, port);
    m_fd = createSocket(AF_INET, SOCK_DGRAM, 0);
    if (m_fd == -1 || !setBroadcast(true))
        return 0;
    sockaddr_in everyone{};
    everyone.sin_family = AF_INET;
    everyone.sin_port = htons(uint16_t(port));
    everyone.sin_addr.s_addr = htonl(INADDR_BROADCAST);
    return int32_t(sendto(m_fd, bytes, size_t(length), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&everyone), sizeof everyone));
}

// IPv6 has no broadcast; ff02::1 is the multicast address of all nodes on the local link. The
// resolved entries are tried in turn until one send succeeds.
int32_t PlatformUdpSocket::broadcastToAllNodes(const void* bytes, int32_t length, int32_t port)
{
    addrinfo* list = nullptr;
    if (resolveHost("ff02::1", port, AF_INET6, &list, false) != 0)
        return 0;
    int32_t sent = 0;
    for (addrinfo* entry = list; entry; entry = entry->ai_next) {
        // Releases the descriptor of the entry before, whose send failed, so that only the last
        // one made stays open.
        close();
        m_fd = createSocket(entry->ai_family, SOCK_DGRAM, 0);
        if (m_fd == -1 || !setBroadcast(true))
            continue;
        const ssize_t result = sendto(m_fd, bytes, size_t(length), MSG_NOSIGNAL, entry->ai_addr, entry->ai_addrlen);
        if (result != -1) {
            sent = int32_t(result);
            break;
        }
    }
    freeAddressList(list);
    return sent;
}

// The port in host order, also one the system chose at bind. 0 when the socket is closed, the
// question fails or the family is another.
int32_t PlatformUdpSocket::localPort() const
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (m_fd == -1 || getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return 0;
    if (address.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
    return 0;
}

} // namespace vyr
