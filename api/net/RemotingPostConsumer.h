#pragma once

// The POST of one remoting packet: it waits in the player's stream queue,
// asks the policy check for the gateway's URL as the connection's movie,
// sends the packet as "application/x-amf" and gathers the reply, which
// reaches the gateway whole once the transfer completes. A refusal, a
// failed transfer, an error status or a redirect reach it as the call's
// failure; a gateway that went meanwhile hears nothing.

#include <cstdint>
#include <memory>
#include <vector>

#include "player/core/net/URLStreamQueue.h"
#include "player/net/loader/NetworkLoader.h"
#include "player/net/remoting/RemotingPoster.h"

namespace coreplayer {
class PolicyCheckRequest;
}

namespace coreplayer::api {

class RemotingPostConsumer final : public NetworkLoader, public QueuedStream {
public:
    // The player's poster of packets.
    class Poster final : public RemotingPoster {
    public:
        explicit Poster(CorePlayer& player) : m_player(player) {}
        bool post(std::weak_ptr<RemotingConnection> gateway, SecurityContext* context,
                  std::vector<uint8_t> packet) override;

    private:
        CorePlayer& m_player;
    };

    // QueuedStream
    PlayerAsyncTask& asyncTask() override { return *stream(); }
    CorePlayer* streamPlayer() const override;
    void start() override;

    // The stream's events.
    bool startStream() override;
    void createTarget() override {}
    void prohibited(const char* text) override;
    LoadTarget* target() override { return nullptr; }
    bool targetsLevelZero() override { return false; }
    bool streamOpened() override { return !closedStream(); }
    void passResponseHeaders() override {}
    void setExpectedLength(int32_t) override {}
    // Never: the packet would go where no policy check looked.
    bool redirect(const char*) override { return false; }
    void receive(const uint8_t* bytes, int32_t length) override;
    void close() override;
    void fail() override;
    void detach() override { m_gateway.reset(); }

private:
    RemotingPostConsumer(LoaderHost& host, std::weak_ptr<RemotingConnection> gateway, SecurityContext* context);

    static void policyDone(PolicyCheckRequest& check, bool allowed);
    // Once: the gateway hears the end of the POST, then the stream goes.
    void finish(bool delivered, bool prohibited);
    bool closedStream() const { return !stream() || stream()->closed(); }

    std::weak_ptr<RemotingConnection> m_gateway;
    SecurityContext* m_context;
    std::vector<uint8_t> m_reply;
};

} // namespace coreplayer::api
