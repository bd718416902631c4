#pragma once

// The consumer of one script URLStream load: it owns the platform's stream
// (through its NetworkLoader base), waits in the player's stream queue,
// asks the policy check before the transfer starts and again for a
// response URL of another address, and turns the stream's events into the
// URLStream's. It keeps the context of the code that asked for the load
// apart from that of the code that made the URLStream. A load with a
// digest completes only when the delivered bytes have that SHA-256; when
// the player's library cache holds a copy with that digest, the copy's
// bytes are delivered in place of the network's once the policy check has
// allowed the request's own URL, so the cache serves only code that could
// have loaded the URL, and no event tells the copy's path.

#include <openssl/evp.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "player/core/net/URLStreamQueue.h"
#include "player/net/loader/NetworkLoader.h"

namespace coreplayer {
class PolicyCheckRequest;
class SecurityContext;
}

namespace coreplayer::api {

class URLStreamObject;
struct URLStreamLoadRequest;

class URLStreamConsumer final : public NetworkLoader, public QueuedStream {
public:
    // Configured and ready to queue; null without a loader host.
    static URLStreamConsumer* open(CorePlayer& player, URLStreamObject& object, SecurityContext* requestContext,
                                   SecurityContext* creatorContext, const UrlResolution& url,
                                   const URLStreamLoadRequest& request,
                                   std::function<bool(const UrlResolution&, URLStreamLogin&)> findLogin);
    ~URLStreamConsumer() override;

    // Into the player's stream queue, which begins it on a later turn; a
    // synchronous request begins at once.
    void queue();
    // The object lets go: the transfer is cancelled unless a callback of it runs.
    void release();
    void setStatusListener(bool on);
    const std::string& requestUrlText() const { return m_requestUrlText; }
    SecurityContext* requestContext() const { return m_requestContext; }
    SecurityContext* creatorContext() const { return m_creatorContext; }

    // QueuedStream
    PlayerAsyncTask& asyncTask() override { return *stream(); }
    CorePlayer* streamPlayer() const override;
    void start() override { begin(); }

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
    URLStreamConsumer(LoaderHost& host, URLStreamObject& object, SecurityContext* requestContext,
                      SecurityContext* creatorContext);

    void begin();
    void askPolicy(const char* targetUrl, bool redirect);
    static void policyDone(PolicyCheckRequest& check, bool allowed);
    void onPolicyDecision(bool allowed, bool carriesHeaders, const char* requesterUrl, const char* targetUrl);
    bool digestMatches();
    void deliverCachedCopy();
    bool closedStream() const { return !stream() || stream()->closed(); }
    void finish();

    URLStreamObject* m_object;
    SecurityContext* m_requestContext;
    SecurityContext* m_creatorContext;
    std::string m_requestUrlText;
    std::vector<std::string> m_headerNames;
    bool m_inCallback = false;
    bool m_started = false;
    bool m_transferDone = false;
    std::optional<std::array<uint8_t, 32>> m_digest;
    std::optional<std::string> m_cachedPath;
    EVP_MD_CTX* m_hash = nullptr;
};

} // namespace coreplayer::api
