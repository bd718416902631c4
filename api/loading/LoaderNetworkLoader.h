#pragma once

// The stream of one URL load of a script Loader: it owns the platform's
// transfer (through its NetworkLoader base), waits in the player's stream
// queue, asks the policy checks an upload-like body (refused: 2049), a
// target on a network share (refused: 2048) or headers of the request's
// own (refused: 2170) need, and hands what
// arrives to the Loader's movie. The Loader takes its status and URLs when
// it lets the stream go.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "player/core/net/URLStreamQueue.h"
#include "player/net/loader/NetworkLoader.h"

namespace coreplayer {
class PolicyCheckRequest;
class SecurityContext;
} // namespace coreplayer

namespace coreplayer::api {

class LoaderMovie;
class LoaderObject;
struct URLStreamLoadRequest;

class LoaderNetworkLoader final : public NetworkLoader, public QueuedStream {
public:
    // Configured and ready to queue; null without a loader host.
    static LoaderNetworkLoader* open(CorePlayer& player, LoaderObject& loader, LoaderMovie& movie,
                                     SecurityContext* requestContext, const UrlResolution& url,
                                     const URLStreamLoadRequest& request,
                                     std::function<bool(const UrlResolution&, URLStreamLogin&)> findLogin);
    ~LoaderNetworkLoader() override;

    // Into the player's stream queue, which begins it on a later turn.
    void queue();
    // The Loader asked to check the target's policy before the transfer:
    // the answer decides what the Loader's code may read of the content,
    // and the stream waits for it before it joins the queue.
    void queueAfterPolicyCheck();
    // The Loader lets go: the transfer is cancelled.
    void release();
    int32_t httpStatus() const;
    const std::string& requestedUrlText() const { return m_requestUrlText; }
    std::string responseUrlText() const;

    // QueuedStream
    PlayerAsyncTask& asyncTask() override { return *stream(); }
    CorePlayer* streamPlayer() const override;
    void start() override { nextCheck(); }

    // The stream's events.
    bool startStream() override;
    void createTarget() override {}
    void prohibited(const char* text) override;
    LoadTarget* target() override { return nullptr; }
    bool targetsLevelZero() override { return false; }
    bool streamOpened() override;
    void passResponseHeaders() override;
    void setExpectedLength(int32_t total) override;
    bool redirect(const char* url) override;
    void receive(const uint8_t* bytes, int32_t length) override;
    void close() override;
    void fail() override;
    void detach() override;

private:
    enum Check : int32_t { kUploadCheck, kShareCheck, kHeadersCheck, kChecksDone };
    enum StreamState : int32_t { kNothingYet = 0, kOpened = 1, kDataFinished = 2 };

    LoaderNetworkLoader(LoaderHost& host, LoaderObject& loader, LoaderMovie& movie, SecurityContext* requestContext);

    void nextCheck();
    bool needs(Check check) const;
    void askPolicy(Check check);
    static void policyDone(PolicyCheckRequest& check, bool allowed);
    static void contentPolicyDone(PolicyCheckRequest& check, bool allowed);
    void onPolicyDecision(bool allowed);
    static int32_t refusalOf(Check check);
    void refuse(int32_t errorId);
    bool closedStream() const { return !stream() || stream()->closed(); }
    bool active() const { return !closedStream() && m_loader && m_movie; }
    void finish();

    LoaderObject* m_loader;
    LoaderMovie* m_movie;
    SecurityContext* m_requestContext;
    std::string m_requestUrlText;
    bool m_uploadPost = false;
    bool m_shareTarget = false;
    std::vector<std::string> m_headerNames;
    int32_t m_check = kUploadCheck;
    int32_t m_streamState = kNothingYet;
    int32_t m_status = -1;
    int32_t m_pendingTotal = -1;
    bool m_inCallback = false;
};

} // namespace coreplayer::api
