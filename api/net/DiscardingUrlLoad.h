#pragma once

// A load whose answer nobody reads: it sends its request, follows what
// redirects the stream allows and ends its task once the transfer completes
// or fails. Its stream owns it; the player's URL stream queue starts it.

#include <cstdint>

#include "player/core/net/URLStreamQueue.h"
#include "player/net/loader/URLStreamClient.h"

namespace coreplayer {
class LoaderHost;
class URLStream;
struct URLStreamRequest;
} // namespace coreplayer

namespace coreplayer::api {

class DiscardingUrlLoad final : public URLStreamClient, public QueuedStream {
public:
    // The host's stream with a new load as its client, given the request.
    static DiscardingUrlLoad* open(LoaderHost& host, URLStreamRequest& request);

    URLStream& stream() const { return *m_stream; }
    // Ends the task unstarted.
    void drop() { finish(); }

    bool startStream() override;
    void createTarget() override {}
    void prohibited(const char*) override { finish(); }
    LoadTarget* target() override { return nullptr; }
    bool targetsLevelZero() override { return false; }
    bool streamOpened() override { return true; }
    void passResponseHeaders() override {}
    void setExpectedLength(int32_t) override {}
    bool redirect(const char*) override { return true; }
    void receive(const uint8_t*, int32_t) override {}
    void close() override { finish(); }
    void fail() override { finish(); }
    void detach() override {}

    PlayerAsyncTask& asyncTask() override;
    CorePlayer* streamPlayer() const override;
    void start() override;

private:
    DiscardingUrlLoad() = default;
    // The task ends; the player's task list deletes the stream, and with it
    // this load, at its next purge.
    void finish();

    URLStream* m_stream = nullptr;
};

} // namespace coreplayer::api
