#pragma once

// A datagram (UDP) socket with broadcast and multicast, non-blocking from
// open on.

#include <cstdint>

#include "platform/ios/system/PlatformSocketAddress.h"

namespace vyr {

class PlatformUdpSocket {
public:
    static constexpr int kReceiveBufferBytes = 0x40000;

    PlatformUdpSocket() = default;
    ~PlatformUdpSocket();
    PlatformUdpSocket(const PlatformUdpSocket&) = delete;
    PlatformUdpSocket& operator=(const PlatformUdpSocket&) = delete;

    bool isOpen() const { return m_fd != -1; }
    bool open(int32_t family);
    bool close();
    bool bind(const PlatformSocketAddress& address);
    // Address and port reuse together.
    bool setReuse(bool on);
    bool setMembership(bool join, const PlatformSocketAddress& group);
    bool joinSourceGroup(const PlatformSocketAddress& group, const PlatformSocketAddress& source);
    // Broadcast is switched off first: a broadcast goes through broadcast().
    int32_t sendTo(const void* bytes, int32_t length, const PlatformSocketAddress& address);
    // An empty datagram reads as -1 while blocking, 0 after.
    int32_t receiveFrom(void* buffer, int32_t size, PlatformSocketAddress* source);
    // To every host of the link (IPv6: the all-nodes group; else
    // 255.255.255.255), on a descriptor of its own making: a socket that is
    // open already answers 0 and sends nothing.
    int32_t broadcast(const void* bytes, int32_t length, int32_t port, int32_t family);
    int32_t localPort() const;

    int32_t family() const { return m_family; }
    int fd() const { return m_fd; }
    bool blocking() const { return m_blocking; }

private:
    bool setBroadcast(bool on);
    int32_t broadcastToAllNodes(const void* bytes, int32_t length, int32_t port);

    int32_t m_family = 0;
    int m_fd = -1;
    bool m_blocking = true;
};

} // namespace vyr
