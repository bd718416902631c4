#pragma once

// The loader of one script Sound's URL load: it owns the platform's stream
// (through its NetworkLoader base) and waits in the player's stream queue.
// Before the transfer starts it asks the policy checks the request needs: an
// upload-like body (refused: securityError 2049), headers of its own
// (refused: 2170) and, when the sound asked for it, the target's policy
// file, whose answer only serves later access. A refusal detaches the loader
// from the sound. It turns the stream's events into the sound's and follows
// no redirect to a URL with ".." segments, nor one of web content to a local
// file.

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

class SoundObject;
struct URLStreamLoadRequest;

class SoundLoader final : public NetworkLoader, public QueuedStream {
public:
    static constexpr int32_t kErrUploadRefused = 2049;
    static constexpr int32_t kErrHeadersRefused = 2170;

    // Configured and ready to queue; null without a loader host.
    static SoundLoader* open(CorePlayer& player, SoundObject& sound, SecurityContext* requestContext,
                             const UrlResolution& url, const URLStreamLoadRequest& request, bool checkPolicyFile,
                             std::function<bool(const UrlResolution&, URLStreamLogin&)> findLogin);
    ~SoundLoader() override;

    // Into the player's stream queue, which begins it on a later turn.
    void queue();
    // The sound lets go: the transfer is cancelled.
    void release();
    const std::string& requestUrlText() const { return m_requestUrlText; }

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
    void passResponseHeaders() override {}
    void setExpectedLength(int32_t total) override;
    bool redirect(const char* url) override;
    void receive(const uint8_t* bytes, int32_t length) override;
    void close() override;
    void fail() override;
    void detach() override;

private:
    enum Check : int32_t { kUploadCheck, kHeadersCheck, kPolicyFileCheck, kChecksDone };

    SoundLoader(LoaderHost& host, SoundObject& sound, SecurityContext* requestContext);

    // The next check the request needs, or the transfer once none is left.
    void nextCheck();
    bool needs(Check check) const;
    void askPolicy(Check check);
    static void policyDone(PolicyCheckRequest& check, bool allowed);
    void onPolicyDecision(bool allowed);
    void refuse(int32_t errorId);
    bool closedStream() const { return !stream() || stream()->closed(); }
    void finish();

    SoundObject* m_sound;
    SecurityContext* m_requestContext;
    std::string m_requestUrlText;
    bool m_uploadPost = false;
    std::vector<std::string> m_headerNames;
    bool m_checkPolicyFile = false;
    int32_t m_check = kUploadCheck;
    bool m_inCallback = false;
};

} // namespace coreplayer::api
