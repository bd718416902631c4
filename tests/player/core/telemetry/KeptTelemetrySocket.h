#pragma once

// A socket that opens at once and keeps what it is sent, and the component
// factory that makes it: the player's own telemetry transport writes
// through it, as through a real connection, and the test plays the peer.

#include <cstdint>
#include <string>
#include <vector>

#include "player/core/player/BufferedConnection.h"
#include "player/core/player/ComponentFactory.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/core/player/SocketConnectionEvents.h"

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

// A peer's request of the method wanting a reply under the id (an integer
// below 64); params: the encoded parameters, null by default.
inline std::vector<uint8_t> peerRequest(const std::string& method, uint8_t id,
                                        const std::vector<uint8_t>& params = {0x01})
{
    std::vector<uint8_t> bytes = {0x0A, 0x33};
    const auto string = [&](const std::string& text) {
        bytes.push_back(uint8_t(text.size() << 1 | 1));
        bytes.insert(bytes.end(), text.begin(), text.end());
    };
    for (const char* name : {".request", "method", "params", "id"})
        string(name);
    bytes.push_back(0x06);
    string(method);
    bytes.insert(bytes.end(), params.begin(), params.end());
    bytes.insert(bytes.end(), {0x04, id});
    return bytes;
}

} // namespace coreplayer::telemetry_test
