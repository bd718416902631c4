#pragma once

// A telemetry session's connection to its peer: one outgoing TCP
// connection of the player's task list, whose connect runs on the
// connection's own thread and whose results arrive on the player's thread
// through its network timer. There is no reconnection: a lost connection
// stops the session, and only a new player connects again.

#include <cstdint>
#include <string>

#include "player/core/player/SocketConnectionEvents.h"
#include "player/core/telemetry/TelemetryTransport.h"

namespace coreplayer {

class BufferedConnection;
class CorePlayer;
class PlayerTelemetry;

class SocketTransport : public TelemetryTransport, private SocketConnectionEvents {
public:
    SocketTransport(CorePlayer& player, std::string host, int32_t port);
    ~SocketTransport() override;

    void setListener(TransportListener* listener) override { m_listener = listener; }
    bool connect() override;
    void disconnect() override;
    bool isConnected() const override { return m_connected; }
    void write(const uint8_t* bytes, size_t length) override;
    void flush() override;
    size_t memorySize() const override;
    uint64_t takeTransmitTime() override;
    size_t queuedBytes() const override;

    // While none is attached, disconnect and flush leave the socket alone;
    // the transport's destruction hands it, cancelled, to the player's task
    // list, which disposes of it, so that it tells the transport nothing
    // afterwards.
    void setPlayerTelemetry(PlayerTelemetry* telemetry) { m_playerTelemetry = telemetry; }

private:
    void onConnectResult(bool failed) override;
    void onIncomingData(int32_t kind, const uint8_t* data, int32_t length) override;
    void onClosed() override { connectionLost(); }
    void onConnectionReleased() override { m_socket = nullptr; }
    void connectionLost();
    void releaseSocket();
    // Sends what waits, counting the time it took.
    void send();

    bool m_connected = false;
    std::string m_host;
    int32_t m_port;
    BufferedConnection* m_socket = nullptr;
    TransportListener* m_listener = nullptr;
    CorePlayer& m_player;
    PlayerTelemetry* m_playerTelemetry = nullptr;
    uint64_t m_transmitTime = 0;
};

} // namespace coreplayer
