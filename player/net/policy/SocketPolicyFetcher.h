#pragma once

// The fetch of a socket policy file: a connection to the host's policy
// port, "<policy-file-request/>" and its zero byte once connected, and the
// reply gathered until its zero byte or the server's close. The outcome
// goes to the owner's callback once; closing the fetch earlier tells
// nothing.

#include <cstdint>
#include <functional>
#include <string>

#include "player/core/player/SocketConnectionEvents.h"
#include "player/net/policy/SocketPolicyReply.h"

namespace coreplayer {

class BufferedConnection;
class CorePlayer;

class SocketPolicyFetcher final : public SocketConnectionEvents {
public:
    // What ended the fetch: the reply's outcome, or kEmpty when the
    // connection failed.
    using Done = std::function<void(SocketPolicyReply::Outcome outcome)>;
    // The peer's canonical address once connected.
    using Connected = std::function<void(const std::string& address)>;

    SocketPolicyFetcher(Connected connected, Done done) : m_connected(std::move(connected)), m_done(std::move(done)) {}
    ~SocketPolicyFetcher() override { close(); }

    // False when the player makes no socket connections or the connect
    // cannot start.
    bool start(CorePlayer& player, const char* host, int32_t port);
    void close();
    const std::string& document() const { return m_reply.document(); }

    void onConnectResult(bool failed) override;
    void onIncomingData(int32_t kind, const uint8_t* data, int32_t length) override;
    void onClosed() override;
    void onConnectionReleased() override { m_connection = nullptr; }

private:
    void finish(SocketPolicyReply::Outcome outcome);

    Connected m_connected;
    Done m_done;
    BufferedConnection* m_connection = nullptr;
    SocketPolicyReply m_reply;
};

} // namespace coreplayer
