#include "api/net/DatagramSocketCore.h"

#include <netinet/in.h>

#include <memory>
#include <string>

#include "player/core/player/ComponentFactory.h"
#include "player/core/player/CorePlayer.h"

namespace coreplayer::api {

namespace {

using AddressList = std::unique_ptr<addrinfo, decltype(&freeaddrinfo)>;

// Numeric IPv4 and IPv6 texts only: no name is ever looked up.
AddressList resolveNumericAddress(const char* host, int32_t port)
{
    addrinfo hints{};
    hints.ai_flags = AI_PASSIVE | AI_NUMERICHOST;
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_protocol = IPPROTO_UDP;
    addrinfo* list = nullptr;
    if (getaddrinfo(host, std::to_string(port).c_str(), &hints, &list) != 0) {
        if (list)
            freeaddrinfo(list);
        list = nullptr;
    }
    return AddressList(list, &freeaddrinfo);
}

bool missing(const char* text) { return !text || !*text; }

// "0.0.0.0", "::" and the like name no peer.
bool allZero(const char* text)
{
    for (const char* c = text; *c; ++c) {
        if (*c != '0' && *c != '.' && *c != ':')
            return false;
    }
    return true;
}

bool validPeerPort(int32_t port) { return port >= 1 && port <= 65535; }

constexpr DatagramFault fault(DatagramFault::Kind kind, int32_t id) { return {kind, id}; }

const char* anyAddressFor(const addrinfo* list) { return list->ai_family == AF_INET ? "0.0.0.0" : "::"; }

} // namespace

DatagramSocketCore::DatagramSocketCore(CorePlayer& player, DatagramSocketEvents& events)
    : m_player(player), m_events(events)
{
}

DatagramSocketCore::~DatagramSocketCore()
{
    shutdown(false);
}

DatagramFault DatagramSocketCore::bind(int32_t port, const char* address)
{
    if (m_bound || m_closed || m_transport)
        return fault(DatagramFault::kIOError, kErrInvalidSocket);
    if (uint32_t(port) > 65535)
        return fault(DatagramFault::kRangeError, kErrInvalidPort);
    const AddressList list = resolveNumericAddress(missing(address) ? "0.0.0.0" : address, port);
    if (!list)
        return fault(DatagramFault::kArgumentError, kErrInvalidParameter);
    return bindResolved(list.get());
}

DatagramFault DatagramSocketCore::bindResolved(const addrinfo* list)
{
    ComponentFactory* factory = m_player.componentFactory();
    m_transport = factory ? factory->createDatagramSocket(m_player) : nullptr;
    if (!m_transport)
        return fault(DatagramFault::kIOError, kErrInvalidSocket);
    m_transport->setOwner(this);
    m_closeEventArmed = true;
    if (!m_transport->bind(list))
        return fault(DatagramFault::kIOError, kErrInvalidSocket);
    m_bound = true;
    return {};
}

DatagramFault DatagramSocketCore::connect(const char* address, int32_t port)
{
    m_connected = false;
    if (!validPeerPort(port))
        return fault(DatagramFault::kRangeError, kErrInvalidPort);
    if (missing(address) || allZero(address))
        return fault(DatagramFault::kArgumentError, kErrInvalidParameter);
    const AddressList list = resolveNumericAddress(address, port);
    if (!list)
        return fault(DatagramFault::kArgumentError, kErrInvalidParameter);
    if (m_bound) {
        std::string text;
        int32_t localPort = 0;
        int32_t family = 0;
        m_transport->localAddress(text, localPort, family);
        if (family != list->ai_family)
            return fault(DatagramFault::kIOError, kErrInvalidSocket);
    } else if (const DatagramFault failed = bind(0, anyAddressFor(list.get()))) {
        return failed;
    }
    if (!m_transport)
        return fault(DatagramFault::kIOError, kErrInvalidSocket);
    if (!m_transport->connect(list.get()))
        return fault(DatagramFault::kIOError, kErrInvalidSocket);
    m_connected = true;
    return {};
}

DatagramFault DatagramSocketCore::receive()
{
    if (!m_bound) {
        if (const DatagramFault failed = bind(0, "0.0.0.0"))
            return failed;
    }
    if (!m_transport || !m_bound)
        return fault(DatagramFault::kIOError, kErrInvalidSocket);
    m_transport->startReceiving();
    return {};
}

DatagramFault DatagramSocketCore::close()
{
    if (!m_transport)
        return fault(DatagramFault::kIOError, kErrInvalidSocket);
    m_closeEventArmed = false;
    shutdown(true);
    return {};
}

DatagramFault DatagramSocketCore::send(const uint8_t* bytes, uint32_t size, uint32_t offset, uint32_t length,
                                       const char* address, int32_t port)
{
    offset = offset < size ? offset : size;
    if (length == 0)
        length = size - offset;
    if (length > size - offset)
        return fault(DatagramFault::kRangeError, kErrIndexOutOfBounds);
    if (length == 0)
        return {};
    int32_t result;
    if (m_connected) {
        if (address || port != 0)
            return fault(DatagramFault::kIllegalOperation, kErrSendWhenConnected);
        result = m_transport->send(bytes + offset, int32_t(length), nullptr);
        if (result != DatagramTransport::kSent && result != DatagramTransport::kTooLong)
            return fault(DatagramFault::kIOError, kErrSocket);
    } else {
        if (missing(address))
            return fault(DatagramFault::kArgumentError, kErrInvalidParameter);
        if (!validPeerPort(port))
            return fault(DatagramFault::kRangeError, kErrInvalidPort);
        const AddressList list = resolveNumericAddress(address, port);
        if (!list)
            return fault(DatagramFault::kArgumentError, kErrInvalidParameter);
        if (!m_bound) {
            if (const DatagramFault failed = bind(0, anyAddressFor(list.get())))
                return failed;
        }
        result = m_transport->send(bytes + offset, int32_t(length), list.get());
        if (result != DatagramTransport::kSent && result != DatagramTransport::kTooLong)
            return fault(DatagramFault::kIOError, kErrInvalidSocket);
    }
    // Too long for the system: told later, as an event.
    if (result == DatagramTransport::kTooLong)
        m_transport->postError(kErrMessageTooLong);
    return {};
}

void DatagramSocketCore::shutdown(bool tell)
{
    if (DatagramTransport* transport = m_transport) {
        m_transport = nullptr;
        transport->release();
        const bool announce = tell && m_closeEventArmed;
        m_closeEventArmed = false;
        if (announce)
            m_events.socketClosed();
    }
    m_connected = false;
    m_bound = false;
    m_closed = true;
}

bool DatagramSocketCore::localAddress(std::string& text, int32_t& port) const
{
    int32_t family = 0;
    if (!m_transport)
        return false;
    m_transport->localAddress(text, port, family);
    return true;
}

bool DatagramSocketCore::remoteAddress(std::string& text, int32_t& port) const
{
    if (!m_transport)
        return false;
    m_transport->remoteAddress(text, port);
    return true;
}

void DatagramSocketCore::deliverDatagram(const uint8_t* data, int32_t length, const DatagramEnds& ends)
{
    m_events.datagramArrived(data, length, ends);
}

void DatagramSocketCore::deliverError(int32_t errorId)
{
    m_events.errorArrived(errorId);
}

void DatagramSocketCore::transportGone()
{
    // The transport is going: it is not released again.
    m_transport = nullptr;
    const bool announce = m_closeEventArmed;
    m_closeEventArmed = false;
    m_connected = false;
    m_bound = false;
    m_closed = true;
    if (announce)
        m_events.socketClosed();
}

} // namespace coreplayer::api
