#include <string>

#include "player/core/legacy/LegacyLoadTargets.h"
#include "player/core/net/URLRequest.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/core/player/PlayerMovie.h"
#include "player/core/util/CStrings.h"
#include "player/net/UrlResolution.h"
#include "player/net/loader/LoaderHost.h"
#include "player/net/loader/NetworkLoader.h"
#include "player/net/loader/URLStream.h"
#include "player/net/loader/UrlStreamSecurity.h"
#include "player/net/security/SecurityContext.h"
#include "vm/gc/TelemetrySpan.h"

namespace coreplayer {

namespace {

constexpr size_t kMaxUrlLength = 4094;
constexpr const char* kLoadFileSpan = ".network.loadfile";
// The loader's option bytes the player's loads set.
constexpr size_t kPlayerLoadOptions = 5;

const char* methodOf(int32_t flags)
{
    if (flags & URLRequest::kPost)
        return "POST";
    return (flags & URLRequest::kGet) ? "GET" : nullptr;
}

bool isFileUrl(const UrlResolution& url)
{
    return skipSpacesThenStartsWithNoCase(url.url().text(), "file:") != nullptr;
}

} // namespace

// A movie or variables load into a level (target an integer) or the
// clip a path names (target a name); the URL resolved for the requester.
NetworkLoader* CorePlayer::loadMovieToTarget(const char* url, ScriptAtom target, URLRequest& request, int32_t flags,
                                             std::unique_ptr<UrlStreamSecurity>& security, uint64_t callerValue)
{
    const bool levelTarget = target.kind() == ScriptAtom::kInteger;
    const std::string text = url ? url : "";
    if (text.size() > kMaxUrlLength)
        return nullptr;
    if (target.kind() == ScriptAtom::kName && text.empty() && currentSwfVersion() >= 6)
        return nullptr;
    if (text.empty() && levelTarget && !(flags & URLRequest::kLoadVariables)) {
        unloadLevel(target.asInt());
        return nullptr;
    }
    UrlResolution resolved;
    resolveUrl(text.c_str(), request.securityContext, resolved);
    // A data load's stream holds the object its answer goes to, which the
    // request lets go once it is opened.
    const bool dataLoad = security && security->isDataLoad();
    return loadFile(resolved, target, request, flags, security, dataLoad, callerValue);
}

// Starts the load through the player's loader host; null when it is
// refused, names no clip or does not start.
NetworkLoader* CorePlayer::loadFile(const UrlResolution& url, ScriptAtom target, URLRequest& request, int32_t flags,
                                    std::unique_ptr<UrlStreamSecurity>& security, bool holdTarget, uint64_t callerValue)
{
    TVgc::TelemetrySpan span(kLoadFileSpan, telemetry());
    SecurityContext* context = security ? security->context() : nullptr;
    if (localFileReadDisabledFor(context) && isFileUrl(url))
        return nullptr;
    if (target.kind() == ScriptAtom::kName && (!m_loading.legacyTargets || !m_loading.legacyTargets->movieOfClip(request.target.c_str())))
        return nullptr;
    if (!m_loading.loaderHost)
        return nullptr;
    m_globals->asyncTasks().purge(this);

    URLStreamRequest streamRequest;
    streamRequest.url = url;
    if (request.hasPostData()) {
        streamRequest.body = request.postData().data();
        streamRequest.bodyLength = int32_t(request.postData().size());
    }
    // The stream's header text begins with the content type, which a
    // request of the queue leaves to the method.
    streamRequest.requestHeaders = request.headers.empty() ? std::string() : "\r\n" + request.headers;
    streamRequest.target = target;
    streamRequest.holdTargetReference = holdTarget;
    streamRequest.kindFlags = uint32_t(flags);
    streamRequest.security = std::move(security);
    for (size_t i = 0; i < kPlayerLoadOptions; ++i)
        streamRequest.options[i] = true;
    streamRequest.method = methodOf(flags);
    streamRequest.userAgent = kUserAgent;

    auto* loader = new NetworkLoader(*m_loading.loaderHost);
    loader->openRequest(streamRequest, request.takeListener(), nullptr, callerValue);
    if (!loader->startStream())
        loader->stream()->cancel();
    return loader;
}

// Opens the URL at once into the next of the import levels; the level used.
int32_t CorePlayer::openUrlInNewLevel(const char* url, SecurityContext* context)
{
    const int32_t level = m_loading.nextImportLevel++;
    const std::unique_ptr<URLRequest> request(new URLRequest(*this));
    request->url = url ? url : "";
    request->target = "_level" + std::to_string(level);
    // A plain movie load: the kind bits of a sound load would make the
    // exporter a sound movie that no level holds.
    request->flags = URLRequest::kGet;
    request->securityContext = context;
    auto security = std::make_unique<UrlStreamSecurity>(this, context, UrlStreamSecurity::kMovieLoad);
    openUrlRequest(*request, request->flags, security);
    return level;
}

// The movie the player loaded into the level; null when none.
ScriptPlayer* CorePlayer::movieAtLevel(int32_t level) const
{
    for (PlayerMovie* movie = m_movies; movie; movie = movie->nextMovie) {
        if (movie->level == level)
            return movie->loadedMovie();
    }
    return nullptr;
}

// The level movie loaded from the URL as the context resolves it (case ignored); null when none.
PlayerMovie* CorePlayer::findMovieByUrl(const char* url, const SecurityContext* context)
{
    UrlResolution resolved;
    resolveUrl(url, context, resolved);
    for (PlayerMovie* movie = m_movies; movie; movie = movie->nextMovie) {
        if (movie->url() && equalsNoCase(movie->url(), resolved.url().text()))
            return movie;
    }
    return nullptr;
}

} // namespace coreplayer
