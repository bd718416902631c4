#pragma once

// The state of a script datagram socket, apart from script: binding,
// connecting and sending over the platform's transport, and what comes
// back from it. Operations answer the error script is to see instead of
// raising it, so that the caller raises once its own values are gone.
// Host names are never looked up: only numeric addresses resolve.

#include <cstdint>
#include <string>

#include "player/core/player/DatagramTransport.h"

namespace coreplayer {
class CorePlayer;
}

namespace coreplayer::api {

// What the core tells its script object, on the player thread.
class DatagramSocketEvents {
public:
    virtual ~DatagramSocketEvents() = default;
    virtual void datagramArrived(const uint8_t* data, int32_t length, const DatagramEnds& ends) = 0;
    virtual void errorArrived(int32_t errorId) = 0;
    virtual void socketClosed() = 0;
};

struct DatagramFault {
    enum Kind : int32_t { kNone, kIOError, kRangeError, kArgumentError, kIllegalOperation };

    Kind kind = kNone;
    int32_t id = 0;

    explicit operator bool() const { return kind != kNone; }
};

class DatagramSocketCore final : public DatagramTransportOwner {
public:
    static constexpr int32_t kErrInvalidSocket = 2002;
    static constexpr int32_t kErrInvalidPort = 2003;
    static constexpr int32_t kErrInvalidParameter = 2004;
    static constexpr int32_t kErrIndexOutOfBounds = 2006;
    static constexpr int32_t kErrSocket = 2031;
    static constexpr int32_t kErrMessageTooLong = 3224;
    static constexpr int32_t kErrSendWhenConnected = 3225;

    DatagramSocketCore(CorePlayer& player, DatagramSocketEvents& events);
    // Stops the transport; an object going says no "close".
    ~DatagramSocketCore() override;

    // A null or empty address binds to every IPv4 address.
    DatagramFault bind(int32_t port, const char* address);
    DatagramFault connect(const char* address, int32_t port);
    DatagramFault receive();
    // Explicit: no "close" follows.
    DatagramFault close();
    // The bytes of a byte array of the size: offset clamps to it, length 0
    // sends the rest.
    DatagramFault send(const uint8_t* bytes, uint32_t size, uint32_t offset, uint32_t length, const char* address,
                       int32_t port);
    // Stops and forgets the transport; "close" when still armed and told.
    void shutdown(bool tell);

    bool connected() const { return m_connected; }
    bool bound() const { return m_bound; }
    // Null text (false) without a transport; "" and 0 when the query fails.
    bool localAddress(std::string& text, int32_t& port) const;
    bool remoteAddress(std::string& text, int32_t& port) const;
    DatagramTransport* transport() const { return m_transport; }

    // ---- DatagramTransportOwner ----
    void deliverDatagram(const uint8_t* data, int32_t length, const DatagramEnds& ends) override;
    void deliverError(int32_t errorId) override;
    void transportGone() override;

private:
    DatagramFault bindResolved(const addrinfo* list);

    CorePlayer& m_player;
    DatagramSocketEvents& m_events;
    DatagramTransport* m_transport = nullptr;
    bool m_connected = false;
    bool m_bound = false;
    bool m_closed = false;
    bool m_closeEventArmed = true;
};

} // namespace coreplayer::api
