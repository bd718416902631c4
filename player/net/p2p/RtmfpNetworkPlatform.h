#pragma once

// What the network thread of a peer-to-peer connection asks of the
// platform: its clock, UDP sockets, wake-up pipes, one wait over all of
// them, the name resolver and the secure random generator. The platform's
// shell implements it over its own sockets; the glue sees only this.

#include <sys/socket.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace coreplayer::p2p {

// Something the network thread waits on.
class RtmfpWaitable {
public:
    virtual ~RtmfpWaitable();
};

class RtmfpDatagramSocket : public RtmfpWaitable {
public:
    // Bytes sent, -1 on failure.
    virtual int32_t sendTo(const uint8_t* bytes, uint32_t length, const sockaddr* address, socklen_t addressLength) = 0;
    // Bytes read (0 for nothing), -1 on failure; the sender's address
    // and its length.
    virtual int32_t receiveFrom(uint8_t* buffer, uint32_t capacity, sockaddr_storage* source,
                                socklen_t* sourceLength) = 0;
    virtual uint16_t localPort() const = 0;
};

// Wakes the wait from another thread, one byte a signal.
class RtmfpWakePipe : public RtmfpWaitable {
public:
    // False when the byte could not be written.
    virtual bool signal() = 0;
};

class RtmfpNetworkPlatform {
public:
    enum WaitResult : int32_t { kTimedOut = -1, kWaitFailed = -2 };

    virtual ~RtmfpNetworkPlatform();

    // Milliseconds of a monotonic clock, wrapping at 32 bits.
    virtual uint32_t milliseconds() = 0;
    // Non-blocking, with a 262144-byte receive buffer, bound to the
    // family's unspecified address at a port of the system's choosing
    // (family 2 IPv4, 30 IPv6); null when it cannot be had.
    virtual std::unique_ptr<RtmfpDatagramSocket> openDatagramSocket(int32_t family) = 0;
    virtual std::unique_ptr<RtmfpWakePipe> openWakePipe() = 0;
    // Waits at most the time on the sources in order, null ones passed
    // over; the index of the first that is ready (a pipe gives up its byte
    // then), kTimedOut, or kWaitFailed for a failed wait or a ready pipe
    // whose byte could not be read. An interrupted wait is repeated.
    virtual int32_t wait(RtmfpWaitable* const* sources, int32_t count, uint32_t timeoutMs) = 0;
    // The host's addresses with the port, in the resolver's order; false
    // when it does not resolve.
    virtual bool resolve(const std::string& host, uint16_t port, std::vector<sockaddr_storage>& addresses) = 0;
    // False when the generator could not fill the bytes.
    virtual bool secureRandom(uint8_t* bytes, uint32_t count) = 0;
    // The device's addresses of the family (2 IPv4, 30 IPv6), each with
    // the port; false when there are none or the list cannot be read.
    virtual bool localAddresses(int32_t family, uint16_t port, std::vector<sockaddr_storage>& addresses) = 0;
};

} // namespace coreplayer::p2p
