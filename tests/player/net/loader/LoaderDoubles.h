/*
 * Drives a loader by hand: open() builds a request and a NetworkLoader on the recording host, the
 * host hands out a stream, and the test then plays head, data, end or failure on that stream.
 * Stream, host, targets and the older engine's objects write into one Journal, so the order of its
 * entries is the order of events across them. What no entry carries is kept in public fields of
 * the targets, which a test sets beforehand as answers or reads afterwards as results. The pieces
 * refer to each other by plain pointers and references, so SetUp and TearDown keep a fixed order.
 */
#pragma once

// A scripted stream that a test drives through a transfer, the movie
// records and player of a recording host, and a fixture with a player and
// a security-context table on one collector.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "player/core/PlayerFixture.h"
#include "player/net/SecurityFixture.h"
#include "player/net/HttpHeaders.h"
#include "player/net/UrlResolution.h"
#include "player/net/loader/LoadTarget.h"
#include "player/net/loader/LoaderHost.h"
#include "player/net/loader/NetworkLoader.h"
#include "player/net/loader/PlatformUrlStream.h"
#include "player/net/loader/URLStream.h"
#include "player/net/loader/URLStreamClient.h"
#include "tests/player/core/legacy/RecordingLegacyTargets.h"

namespace coreplayer {

using Journal = std::vector<std::string>;

// The provider's side of a transfer, played by the test.
class ScriptedUrlStream : public URLStream {
public:
    ScriptedUrlStream(CorePlayer* player, URLStreamClient* client, Journal& journal)
        : URLStream(player, client), m_journal(journal)
    {
    }

    // The answer is read at the call and not at construction, so a test may still change
    // startAnswer between open() and startStream().
    bool start() override
    {
        m_journal.push_back("start " + std::string(requestUrl().url().text()));
        return startAnswer;
    }

    // The length is what the provider announces and need not match the bytes that follow; tests
    // pass -1 for an unknown length. The header text goes through the real HttpHeaders parser.
    void head(int32_t status, int32_t length, const char* headerLines = "X-Test: 1\r\n")
    {
        deliverHead(status, HttpHeaders(headerLines, HttpHeaders::kHeaderLines), length);
    }
    // The bytes belong to the caller's string and are lent for the duration of the call, so a
    // receiver that wants them later has to copy them.
    void data(const std::string& bytes)
    {
        streamClient()->receive(reinterpret_cast<const uint8_t*>(bytes.data()), int32_t(bytes.size()));
    }
    void end() { streamClient()->close(); }
    void broken() { streamClient()->fail(); }

    // What a provider does with a 3xx answer: whether the request follows.
    bool redirectTo(int32_t status, const char* url)
    {
        // The method is settled before the location. A status that the method can't follow
        // unasked, such as 307 for a POST, ends here with false: the request URL stays as it was
        // and the client hears no failure.
        if (!adjustMethodForRedirect(status))
            return false;
        // Unlike a refused status, a refused location ends the transfer, so the client is told
        // before the answer goes back.
        if (!setRedirectLocation(url)) {
            streamClient()->fail();
            return false;
        }
        // True means that the redirect was not refused. The follow may still be waiting for a
        // policy answer, so tests look at follows as well.
        return checkRedirect(url);
    }

    bool startAnswer = true;
    // Counts followRedirect() calls; it stays 0 while a policy check is pending.
    int32_t follows = 0;

protected:
    // Opens no new transfer: the test goes on playing the answer on this same stream.
    void followRedirect() override
    {
        ++follows;
        m_journal.push_back("follow " + std::string(requestUrl().url().text()));
    }

private:
    Journal& m_journal;
};

// A movie record without behaviour: setters store their argument, getters return what the test put
// into the fields, and calls whose order matters are journaled under the record's name. A test can
// change an answer between two calls of the loader.
class RecordingTarget : public LoadTarget {
public:
    RecordingTarget(std::string name, Journal& journal) : name(std::move(name)), m_journal(journal) {}

    // current starts as the final URL and then moves with setCurrentUrl(), while requested and
    // final keep the text given here. After a redirect a test can therefore compare where the load
    // began with where it stands.
    void setUrls(const UrlResolution& requestedUrl, const UrlResolution& finalUrl) override
    {
        requested = requestedUrl.url().text();
        final = finalUrl.url().text();
        current = finalUrl;
    }
    void setResolvedFinalUrl(const UrlResolution& url) override { resolvedFinal = url.url().text(); }
    void markReportsReplacedUrl() override { reportsReplacedUrl = true; }
    // Returns a reference to the member, so a caller that holds on to it sees the value change
    // with the next setCurrentUrl().
    const UrlResolution& currentUrl() const override { return current; }
    void setCurrentUrl(const UrlResolution& url) override { current = url; }
    void setStreamId(uint64_t id) override { streamId = id; }
    void setResponseHeaders(const HttpHeaders& headers) override { responseHeaders = headers.text(); }
    void bindRootToMovieOf(SecurityContext& context) override { boundTo = &context; }
    // While this is above zero, the end of the stream leads to finishWhenDrained() instead of
    // completing the load.
    int32_t pendingCount() const override { return pending; }
    // Only records the request; this record never finishes later, so the stream stays open in a
    // test that gets here.
    void finishWhenDrained() override { m_journal.push_back(name + " finishes by itself"); }
    bool failed() const override { return isFailed; }
    // The result tells the loader whether the refusal found a listener. On false the loader turns
    // to the older engine's object.
    bool deliverProhibitedToScriptLoader(const char* text) override
    {
        if (hasScriptLoader)
            m_journal.push_back(name + " script loader refused: " + text);
        return hasScriptLoader;
    }
    ScriptAtom legacyObject() const override { return legacy; }
    ScriptAtom clipObject() const override { return clip; }
    ScriptThread* loadedTimeline() const override { return nullptr; }
    int32_t payloadKind() const override { return kind; }
    int32_t ownBytesLoaded() const override { return ownLoaded; }
    int32_t ownBytesTotal() const override { return ownTotal; }
    int32_t bytesReceived() const override { return received; }
    int32_t expectedLength() const override { return expected; }
    int32_t declaredLength() const override { return declared; }
    void holdForPurpose(int32_t purpose) override { m_journal.push_back(name + " held for " + std::to_string(purpose)); }
    void resumeHeld() override { m_journal.push_back(name + " resumed"); }
    // The first context wins: a second call answers false and leaves domainOf alone, so the field
    // shows who adopted the target and not who asked last.
    bool adoptSecurityDomain(SecurityContext& context) override
    {
        const bool first = !domainOf;
        if (first)
            domainOf = &context;
        return first;
    }
    void markRedirected(bool urlChanged) override
    {
        redirected = true;
        redirectChangedUrl = urlChanged;
    }
    void startLoading() override { m_journal.push_back(name + " starts"); }
    void receiveData(const uint8_t*, int32_t length) override
    {
        m_journal.push_back(name + " receives " + std::to_string(length));
    }
    // Also feeds expectedLength(), so the loader later reads back the total it has set here.
    void setLoadLength(int32_t total, uint32_t loadFlags) override
    {
        expected = total;
        m_journal.push_back(name + " length " + std::to_string(total) + " flags " + std::to_string(loadFlags));
    }
    void completeLoad(bool success, int32_t swfVersion) override
    {
        m_journal.push_back(name + (success ? " completes ok" : " completes failed"));
    }

    std::string name;
    std::string requested;
    std::string final;
    // The marker differs from an empty string, because an empty URL is a real result: the loader
    // passes one when a movie comes from the player's own URL.
    std::string resolvedFinal = "(unset)";
    bool reportsReplacedUrl = false;
    UrlResolution current;
    uint64_t streamId = 0;
    std::string responseHeaders;
    // boundTo comes from bindRootToMovieOf() and domainOf from adoptSecurityDomain(). They are
    // kept apart because a load can do one without the other.
    SecurityContext* boundTo = nullptr;
    SecurityContext* domainOf = nullptr;
    int32_t pending = 0;
    bool isFailed = false;
    bool hasScriptLoader = false;
    // Undefined means that no object of the older engine belongs to this record; tests of such
    // objects set it in prepare.
    ScriptAtom legacy = ScriptAtom::undefined();
    ScriptAtom clip = ScriptAtom::fromInt(77);
    int32_t kind = 1;
    int32_t ownLoaded = 0;
    int32_t ownTotal = 0;
    int32_t received = 0;
    // -1 means unknown, both here and in declared, which keeps it distinct from an announced
    // length of 0.
    int32_t expected = -1;
    int32_t declared = -1;
    bool redirected = false;
    bool redirectChangedUrl = false;

private:
    Journal& m_journal;
};

// The older engine's objects are the recording engine's: "xml" and "connection".
class RecordingLoaderHost : public LoaderHost {
public:
    RecordingLoaderHost(CorePlayer& player, Journal& journal) : legacy(journal), m_player(player), m_journal(journal)
    {
        // The cast is unchecked. It holds because every target this host gives out comes from
        // make(), so a new factory must use make() too.
        legacy.nameOfTarget = [](LoadTarget& clip) { return static_cast<RecordingTarget&>(clip).name; };
        // Tests address these two as atomOf(1) and atomOf(2), so the order of the two calls
        // matters.
        xml = legacy.add("xml", RecordingLegacyTargets::kXml);
        connection = legacy.add("connection", RecordingLegacyTargets::kNetConnection);
    }

    CorePlayer& player() override { return m_player; }
    // makeStream goes before platformStreams, and the scripted stream is the default. Only the
    // default sets lastStream, so the fixture's stream() must not be used for the other two kinds.
    URLStream* newUrlStream(URLStreamClient* client) override
    {
        if (makeStream)
            return makeStream(client);
        if (platformStreams)
            return new PlatformUrlStream(&m_player, client);
        lastStream = new ScriptedUrlStream(&m_player, client, m_journal);
        // Copied when the stream is made; a later change of streamsStart reaches only streams made
        // after it.
        lastStream->startAnswer = streamsStart;
        return lastStream;
    }
    const UrlResolution* mainUrl() override { return main ? &*main : nullptr; }

    // Calls back into the loader from inside its own callback. When onStreamLength() has already
    // made the target, this second createTarget() adds none.
    bool streamNewMovie(NetworkLoader& loader) override
    {
        m_journal.push_back("newMovie");
        loader.createTarget();
        return true;
    }
    // The bytes are copied, as the pointer is good only for the call. received is never cleared,
    // so several transfers in one test run together in it.
    void onStreamData(NetworkLoader&, const uint8_t* bytes, int32_t length) override
    {
        m_journal.push_back("data " + std::to_string(length));
        received.append(reinterpret_cast<const char*>(bytes), size_t(length));
    }
    // The player asks the stream for its movie as the length arrives.
    void onStreamLength(NetworkLoader& loader, int32_t total) override
    {
        m_journal.push_back("length " + std::to_string(total));
        loader.createTarget();
    }
    void onStreamComplete(NetworkLoader&) override { m_journal.push_back("complete"); }
    void onStreamFailed(NetworkLoader&) override { m_journal.push_back("failed"); }

    LoadTarget* newDebugInfoLoader(ScriptAtom) override { return make("debugInfo"); }
    // The one factory that can answer null, which lets a test run a loader that gets no target.
    LoadTarget* levelZeroMovie() override { return levelZeroAbsent ? nullptr : make("level0"); }
    LoadTarget* newStreamLoader(ScriptAtom) override { return make("streamLoader"); }
    LoadTarget* newDataLoader(int32_t mode) override { return make("dataLoader " + std::to_string(mode)); }
    LoadTarget* newVariablesMovie(ScriptAtom) override { return make("variables"); }
    LoadTarget* newPolicyFileLoader() override { return make("policyFile"); }
    // The name tells just which of the two sound cases was chosen; the target atom and the other
    // arguments are dropped.
    LoadTarget* newSoundMovie(ScriptAtom, bool forSoundObject, ScriptAtom, void*) override
    {
        return make(forSoundObject ? "sound of object" : "sound of level");
    }
    LoadTarget* newMovieForClip(ScriptAtom, SecurityContext*) override { return make("clip"); }
    LoadTarget* levelMovie(int32_t level, void*) override { return make("level " + std::to_string(level)); }
    // Anything but an integer gives -1, so an undefined or string target can't be taken for level
    // 0.
    int32_t levelNumber(ScriptAtom value) override { return value.kind() == ScriptAtom::kInteger ? value.asInt() : -1; }

    bool localFileReadDisabled(SecurityContext*) override { return localReadDisabled; }
    bool enforcesLocalSecurity() override { return enforcingLocalSecurity; }
    void traceRefusal(int32_t messageId, const char* firstUrl, const char* secondUrl) override
    {
        std::string line = "trace " + std::to_string(messageId);
        for (const char* url : {firstUrl, secondUrl}) {
            if (url)
                line += std::string(" ") + url;
        }
        m_journal.push_back(line);
    }

    // The host owns the record until it goes itself. Records sit behind unique_ptr, so pointers
    // already handed out stay valid when the vector grows.
    RecordingTarget* make(const std::string& name)
    {
        targets.push_back(std::make_unique<RecordingTarget>(name, m_journal));
        // Runs before the loader sees the record, so its first question already gets the prepared
        // answer.
        if (prepare)
            prepare(*targets.back());
        return targets.back().get();
    }

    ScriptedUrlStream* lastStream = nullptr;
    std::optional<UrlResolution> main;
    std::vector<std::unique_ptr<RecordingTarget>> targets;
    std::function<void(RecordingTarget&)> prepare;
    RecordingLegacyTargets legacy;
    ScriptAtom xml;
    ScriptAtom connection;
    bool localReadDisabled = false;
    bool enforcingLocalSecurity = true;
    bool platformStreams = false;
    // The body bytes as they arrived.
    std::string received;
    // Another platform's stream, when set.
    std::function<URLStream*(URLStreamClient*)> makeStream;
    bool streamsStart = true;
    bool levelZeroAbsent = false;

private:
    CorePlayer& m_player;
    Journal& m_journal;
};

// A player, a security-context table on its collector, and a recording host.
class LoaderFixture : public PlayerFixture {
protected:
    // The table takes the collector and the host takes the player, both from the base fixture, so
    // the base goes first. legacyTargets points into the host and can be set only once that
    // exists.
    void SetUp() override
    {
        PlayerFixture::SetUp();
        table = std::make_unique<SecurityContextTable>(gc, &securityHost);
        host.emplace(*player, journal);
        player->loading().legacyTargets = &host->legacy;
    }

    // Streams are roots of the collector, contexts its objects: both go first.
    void TearDown() override
    {
        // Cleared first because it points into the host, which is destroyed next.
        player->loading().legacyTargets = nullptr;
        host.reset();
        delete player;
        player = nullptr;
        globals.reset();
        table.reset();
        scope.reset();
        // Calls the fixture below PlayerFixture directly: player and globals, which PlayerFixture
        // supplied, have been released above.
        OwnedGCFixture::TearDown();
    }

    // The flag after the version splits at 9, so version 8 passes false and 10 passes true.
    SecurityContext* context(const char* url, int32_t version = 10)
    {
        return table->contextForMovie(UrlResolution::fromString(url, nullptr), version, version >= 9,
                                      SecurityContextTable::kLocalWithFile, false);
    }

    // A loader with a request for the URL; the stream is the host's last.
    NetworkLoader* open(const char* url, uint32_t kindFlags = 0, SecurityContext* requester = nullptr,
                        int32_t purpose = UrlStreamSecurity::kDataLoad, std::unique_ptr<LoadListener> listener = nullptr,
                        const char* overrideUrl = nullptr)
    {
        // The target atom is taken from the fixture's field at this point, so a test sets target
        // before it calls open(). Without a requester the request carries no security record.
        // Nothing is started here: a test may play the stream straight away, or call startStream()
        // first when the start matters.
        URLStreamRequest request;
        request.url = UrlResolution::fromString(url, nullptr);
        request.kindFlags = kindFlags;
        request.target = target;
        if (requester)
            request.security = std::make_unique<UrlStreamSecurity>(player, requester, purpose);
        auto* loader = new NetworkLoader(*host);
        loader->openRequest(request, std::move(listener), overrideUrl, 0);
        return loader;
    }

    // Needs an earlier open() with a scripted stream. The next open() replaces it, so a test with
    // several loaders must act on a stream before it opens another.
    ScriptedUrlStream& stream() { return *host->lastStream; }

    // Declared ahead of the host, which keeps a reference to it, so it is destroyed after the
    // host.
    Journal journal;
    RecordingSecurityHost securityHost;
    std::unique_ptr<SecurityContextTable> table;
    std::optional<RecordingLoaderHost> host;
    // Integer 0 with no kind flags makes the loader ask for level 0, which is why records in the
    // journal are called "level 0" by default.
    ScriptAtom target = ScriptAtom::fromInt(0);
};

} // namespace coreplayer
