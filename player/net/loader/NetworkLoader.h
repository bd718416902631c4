#pragma once

// The consumer of a load the player starts for the older script engine
// (movie and variable loads, clip loaders, remoting calls), and the base of
// the script API's consumers: it makes the movie record the data goes to,
// hands the stream's events to the player, tells a clip loader's listener,
// and decides whether a redirect is followed. Owned by its stream.

#include <cstdint>
#include <memory>
#include <string>

#include "player/core/player/ScriptAtom.h"
#include "player/core/legacy/LegacyLoadTargets.h"
#include "player/core/legacy/LoadListener.h"
#include "player/net/loader/URLStream.h"
#include "player/net/loader/URLStreamClient.h"
#include "vm/gc/GCRoot.h"

namespace coreplayer {

class LoaderHost;
class LoadTarget;
class PlayerAsyncTaskList;
class PolicyCheckRequest;

class NetworkLoader : public TVgc::GCRoot, public URLStreamClient {
public:
    // Kind flags of a request that choose its movie record.
    enum KindFlag : uint32_t {
        kDataLoaderText = 0x4,
        kLevelZero = 0x8,
        kPolicyFile = 0x20,
        kVariables = 0x80,
        kSound = 0x100,
        kDebugInfo = 0x400,
        kSoundObject = 0x1000,
        kDataLoaderBinary = 0x2000,
        kStreamLoader = 0x4000,
        // The runtime's update check. Only a mark on the request: its
        // loader's empty createTarget is what keeps it from making a
        // movie record.
        kUpdateCheck = 0x100000,
    };

    // Makes the platform's stream with this loader as its client.
    explicit NetworkLoader(LoaderHost& host);
    // Releases the stream; the stream deletes its client, never the other way.
    ~NetworkLoader() override;

    // listener and overrideUrl may be null.
    void openRequest(URLStreamRequest& request, std::unique_ptr<LoadListener> listener, const char* overrideUrl,
                     uint64_t callerValue);

    bool startStream() override;
    void createTarget() override;
    void prohibited(const char* text) override;
    LoadTarget* target() override { return m_target; }
    bool targetsLevelZero() override;
    bool streamOpened() override;
    void passResponseHeaders() override;
    void setExpectedLength(int32_t total) override;
    bool redirect(const char* url) override;
    void receive(const uint8_t* bytes, int32_t length) override;
    void close() override;
    void fail() override;
    void detach() override;

    // The refusal reaches the script-side loader, or the older engine's target.
    void deliverProhibited(const char* text, SecurityContext* context);

    URLStream* stream() const { return m_stream; }
    LoaderHost& host() const { return m_host; }
    LoadListener* listener() const { return m_listener.get(); }
    uint64_t callerValue() const { return m_callerValue; }
    const char* overrideUrl() const { return m_hasOverrideUrl ? m_overrideUrl.c_str() : nullptr; }
    // The request's target value: the script object when it has one.
    ScriptAtom targetValue() const;

protected:
    // Web content redirected to a local file: refused, and traced to an
    // attached debugger.
    bool refusesLocalRedirect(const SecurityContext& context, const UrlResolution& next);

private:
    LoadTarget* makeTarget();
    LoadTarget* makeTargetWithoutKind();
    void setTargetUrls();
    SecurityContext* requestingContext() const;
    int32_t requestingSwfVersion() const;
    bool closedStream() const { return !m_stream || m_stream->closed(); }
    void finishStream();
    void notifyHttpStatus();

    void sendStart();
    void sendProgress();
    void sendComplete();
    void sendError();
    bool broadcast(const char* name, const LoadEventArguments& arguments);
    // The player's older engine; null without one.
    LegacyLoadTargets* legacyTargets() const;

    // The redirect decision (NetworkLoaderRedirect.cpp).
    bool redirectRefused(const char* newUrl) const;
    std::string effectiveRedirectUrl(const char* newUrl) const;
    bool followMovieRedirect(const UrlResolution& previous, const UrlResolution& next);
    bool refusesLocalInbound(const SecurityContext& context) const;
    bool reachesMainMovieFolder(const UrlResolution& next) const;
    bool sharesMainMovieDomain(const SecurityContext& context) const;
    bool holdForPolicyCheck(const UrlResolution& next);
    static void redirectPolicyDone(PolicyCheckRequest& check, bool allowed);

    LoaderHost& m_host;
    LoadTarget* m_target = nullptr;
    std::unique_ptr<LoadListener> m_listener;
    bool m_hasOverrideUrl = false;
    std::string m_overrideUrl;
    bool m_failing = false;
    URLStream* m_stream;
    uint64_t m_callerValue = 0;
};

// The consumer of the open stream with the id (or of the cancelled one,
// with includeCancelled); null without a list, a stream or a consumer.
NetworkLoader* findOpenStream(PlayerAsyncTaskList* tasks, uint64_t streamId, bool includeCancelled);

} // namespace coreplayer
