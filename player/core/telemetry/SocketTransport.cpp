/*
 * Carries the telemetry bytes over one socket made by the player's component factory. connect()
 * only starts the attempt, and onConnectResult() reports how it ended. Bytes given to write()
 * before that wait in the socket's output, because send() flushes only an open connection.
 * Incoming data and the loss of the connection are passed on to m_listener.
 */
#include "player/core/telemetry/SocketTransport.h"

#include "host/mach/MachClock.h"
#include "player/core/player/BufferedConnection.h"
#include "player/core/player/ComponentFactory.h"
#include "player/core/player/CorePlayer.h"

namespace coreplayer {
namespace {

constexpr size_t kTransportBytes = 64;
constexpr size_t kSocketBytes = 1256;

uint64_t microsecondsNow()
{
    const host::MachClock& clock = host::MachClock::current();
    const host::MachTimebase base = clock.timebase();
    // Ticks times numer / denom are nanoseconds, and a thousandth of that is microseconds: 24000
    // ticks at 125/3 give 1000000 ns, or 1000.
    return uint64_t(double(clock.absoluteTime()) * double(base.numer) / double(base.denom) / 1000.0);
}

} // namespace

SocketTransport::SocketTransport(CorePlayer& player, std::string host, int32_t port)
    : m_host(std::move(host)), m_port(port), m_player(player)
{
}

// The socket goes to the player's task list, which disposes of it; it is
// cancelled first, so that it tells this transport nothing afterwards.
SocketTransport::~SocketTransport()
{
    m_playerTelemetry = nullptr;
    releaseSocket();
}

void SocketTransport::releaseSocket()
{
    BufferedConnection* socket = m_socket;
    if (!socket)
        return;
    // Cleared before the socket is closed, so that a loss reported during the closing finds no
    // socket and connectionLost() does not tell the listener.
    m_socket = nullptr;
    // Quietly: an established connection reports no close for this.
    socket->setMode(BufferedConnection::kClosed, true);
    socket->closeSocket();
    if (!socket->cancelled())
        socket->cancel();
}

bool SocketTransport::connect()
{
    disconnect();
    ComponentFactory* factory = m_player.componentFactory();
    m_socket = factory ? factory->createSocketConnection(m_player, *this) : nullptr;
    if (!m_socket)
        return false;
    if (m_socket->connect(m_host.c_str(), m_port))
        return true;
    disconnect();
    return false;
}

void SocketTransport::disconnect()
{
    if (m_playerTelemetry)
        releaseSocket();
    m_connected = false;
}

void SocketTransport::write(const uint8_t* bytes, size_t length)
{
    if (!m_socket)
        return;
    m_socket->writeBytes(bytes, uint32_t(length));
    send();
}

void SocketTransport::flush()
{
    if (m_socket && m_playerTelemetry)
        send();
}

void SocketTransport::send()
{
    // The caller must have checked m_socket. The time spent flushing adds up until
    // takeTransmitTime() collects it and starts again from 0.
    const uint64_t start = microsecondsNow();
    if (m_socket->mode() == BufferedConnection::kOpen)
        m_socket->flush();
    m_transmitTime += microsecondsNow() - start;
}

size_t SocketTransport::memorySize() const
{
    size_t bytes = m_host.size() + kTransportBytes;
    if (m_socket)
        bytes += kSocketBytes + size_t(m_socket->output().capacity());
    return bytes;
}

size_t SocketTransport::queuedBytes() const
{
    return m_socket ? size_t(m_socket->output().available()) : 0;
}

uint64_t SocketTransport::takeTransmitTime()
{
    if (!m_socket)
        return 0;
    const uint64_t taken = m_transmitTime;
    m_transmitTime = 0;
    return taken;
}

void SocketTransport::onConnectResult(bool failed)
{
    if (failed) {
        connectionLost();
        return;
    }
    m_connected = true;
    // What waited while the connection was made goes now.
    send();
    if (m_listener)
        m_listener->onConnected();
}

void SocketTransport::onIncomingData(int32_t kind, const uint8_t* data, int32_t length)
{
    // Any kind other than data means the connection is over.
    if (kind != BufferedConnection::kData) {
        connectionLost();
        return;
    }
    if (m_listener && length > 0)
        m_listener->onData(data, size_t(length));
}

void SocketTransport::connectionLost()
{
    m_connected = false;
    // The socket is kept after a loss; disconnect() or the destructor releases it later, outside
    // this callback.
    if (m_socket && m_listener)
        m_listener->onDisconnected();
}

} // namespace coreplayer
