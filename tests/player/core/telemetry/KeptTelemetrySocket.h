#pragma once

// A socket that opens at once and keeps what it is sent, and the component
// factory that makes it: the player's own telemetry transport writes
// through it, as through a real connection, and the test plays the peer.

#include <cstdint>
#include <vector>

#include "player/core/player/BufferedConnection.h"
#include "player/core/player/ComponentFactory.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/core/player/SocketConnectionEvents.h"
#include "tests/player/core/telemetry/TelemetryPeerRequest.h"

namespace coreplayer::telemetry_test {

class KeptSocket : public BufferedConnection {
public:
    // opensAtOnce: false leaves the connection being made until the test
    // calls onConnectResult.
    KeptSocket(CorePlayer& player, SocketConnectionEvents& events, bool opensAtOnce = true)
        : BufferedConnection(player.globals()->asyncTasks(), &player), m_events(events), m_opensAtOnce(opensAtOnce)
    {
    }
    bool connect(const char*, int32_t) override
    {
        if (m_opensAtOnce)
            setMode(kOpen);
        return true;
    }
    void onConnectResult(bool failed) override { m_events.onConnectResult(failed); }
    void onClosed() override { m_events.onClosed(); }
    void onOutputProgress(uint32_t, uint32_t) override {}
    void onIncomingData(int32_t kind, const uint8_t* data, int32_t length) override
    {
        m_events.onIncomingData(kind, data, length);
    }
    void onCancel() override { m_events.onConnectionReleased(); }
    const char* requestedHost() const override { return "peer.example"; }
    int32_t requestedPort() const override { return 7934; }
    int32_t send(const uint8_t* data, int32_t count) override
    {
        sent.insert(sent.end(), data, data + count);
        return count;
    }
    void closeSocket() override {}
    bool localAddress(char*, int32_t) override { return false; }
    bool remoteAddress(char*, int32_t) override { return false; }
    int32_t localPort() override { return 0; }
    int32_t remotePort() override { return 0; }

    std::vector<uint8_t> sent;

private:
    SocketConnectionEvents& m_events;
    bool m_opensAtOnce;
};

class KeptSocketFactory : public ComponentFactory {
public:
    DragManager* createDragManager(CorePlayer&) override { return nullptr; }
    BufferedConnection* createSocketConnection(CorePlayer& player, SocketConnectionEvents& events, int) override
    {
        return socket = new KeptSocket(player, events, opensAtOnce);
    }
    bool opensAtOnce = true;
    KeptSocket* socket = nullptr;
};

} // namespace coreplayer::telemetry_test
