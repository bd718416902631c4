#pragma once

// The platform's side of a script datagram socket: one UDP descriptor and
// the thread that receives on it, made by the player's component factory.
// What it receives reaches its owner on the player thread, through the
// player's message queue; the owner hears nothing once it let go.

#include <netdb.h>

#include <cstdint>
#include <string>

namespace coreplayer {

// The far and near ends of a datagram, as address texts and ports.
struct DatagramEnds {
    std::string sourceAddress;
    int32_t sourcePort = 0;
    std::string destinationAddress;
    int32_t destinationPort = 0;
};

class DatagramTransportOwner {
public:
    virtual ~DatagramTransportOwner() = default;
    // Player thread. The bytes are the transport's until the call returns.
    virtual void deliverDatagram(const uint8_t* data, int32_t length, const DatagramEnds& ends) = 0;
    virtual void deliverError(int32_t errorId) = 0;
    // The transport goes without its owner having stopped it.
    virtual void transportGone() = 0;
};

class DatagramTransport {
public:
    enum SendResult : int32_t { kSent = 0, kTooLong = 1, kSendFailed = 2 };

    virtual ~DatagramTransport() = default;

    virtual void setOwner(DatagramTransportOwner* owner) = 0;
    // The first entry of the list's families that binds; false when a
    // descriptor exists already or nothing binds.
    virtual bool bind(const addrinfo* list) = 0;
    virtual bool connect(const addrinfo* list) = 0;
    // To each entry of the list in turn, or to the connected peer without one.
    virtual int32_t send(const uint8_t* data, int32_t length, const addrinfo* list) = 0;
    // One receiving thread however often asked.
    virtual void startReceiving() = 0;
    virtual bool receiving() const = 0;
    // The error reaches the owner later, as the platform's errors do.
    virtual void postError(int32_t errorId) = 0;
    // Stops the thread, closes the descriptor and forgets the owner; the
    // player's task list frees the transport afterwards.
    virtual void release() = 0;
    // Empty text and 0 when the query fails; family 0 then.
    virtual bool localAddress(std::string& text, int32_t& port, int32_t& family) const = 0;
    virtual bool remoteAddress(std::string& text, int32_t& port) const = 0;
    virtual int descriptor() const = 0;
};

} // namespace coreplayer
