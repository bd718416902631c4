#include "player/core/player/CorePlayer.h"

#include <memory>
#include <string>
#include <vector>

#include "player/core/legacy/LegacyLoadTargets.h"
#include "player/core/net/ActiveMovieScope.h"
#include "player/core/net/LevelName.h"
#include "player/core/net/PolicyCheckRequest.h"
#include "player/core/net/URLRequest.h"
#include "player/core/player/PlayerMovie.h"
#include "player/core/util/CStrings.h"
#include "player/net/HttpHeaders.h"
#include "player/net/MultipartCheck.h"
#include "player/net/UrlResolution.h"
#include "player/net/loader/UrlStreamSecurity.h"
#include "player/net/security/SecurityContext.h"
#include "player/net/security/SecurityUrls.h"
#include "vm/gc/TelemetrySpan.h"

namespace coreplayer {

namespace {

// While a user's request runs, its trust is the player's.
class UserRequestScope {
public:
    UserRequestScope(CorePlayer& player, bool trusted) : m_player(trusted ? &player : nullptr)
    {
        if (m_player)
            m_player->userActions().raiseUserRequestDepth();
    }
    ~UserRequestScope()
    {
        if (m_player)
            m_player->userActions().lowerUserRequestDepth();
    }

private:
    CorePlayer* m_player;
};

// The queued request travels with its policy check and goes with it.
class AuthorizedRequest : public PolicyCheckRequest::Payload {
public:
    AuthorizedRequest(URLRequest* request, SecurityContext* context) : request(request), context(context) {}
    ~AuthorizedRequest() override { delete request; }

    URLRequest* request;
    // The check holds it for the collector.
    SecurityContext* context;
};

// XML and LoadVars objects hear a refusal as "onData" with undefined.
bool answeredWithData(LegacyLoadTargets* legacy, ScriptAtom object)
{
    if (!legacy || !legacy->isXmlOrLoadVars(object))
        return false;
    legacy->callOnDataUndefined(object);
    return true;
}

void onUrlRequestAuthorized(PolicyCheckRequest& check, bool allowed)
{
    auto& authorized = *static_cast<AuthorizedRequest*>(check.payload());
    URLRequest& request = *authorized.request;
    if (allowed) {
        ActiveMovieScope scope(*check.player(), authorized.context);
        check.player()->performUrlRequest(request, true, authorized.context);
    } else {
        answeredWithData(check.player()->loading().legacyTargets, request.targetObject());
    }
    request.setTargetObject(ScriptAtom::undefined());
}

// Script reaches a function of its own movie through a link the user clicked.
void callAsFunction(CorePlayer& player, URLRequest& request)
{
    LegacyLoadTargets* legacy = player.loading().legacyTargets;
    const ScriptAtom target = request.loadTarget();
    if (!request.userInitiated || !legacy || target.kind() != ScriptAtom::kObject)
        return;
    const std::string call = skipSpacesThenStartsWithNoCase(request.url.c_str(), "asfunction:");
    const size_t comma = call.find(',');
    const std::string name = call.substr(0, comma);
    const std::string argument = comma == std::string::npos ? std::string() : call.substr(comma + 1);
    ActiveMovieScope scope(player, legacy->securityContextOf(target));
    UserRequestScope trust(player, request.trusted);
    legacy->callFunction(target, name.c_str(), comma == std::string::npos ? nullptr : argument.c_str());
}

SecurityContext* accessContextFor(CorePlayer& player, const URLRequest& request)
{
    if (request.hasTargetObject()) {
        LegacyLoadTargets* legacy = player.loading().legacyTargets;
        return legacy ? legacy->securityContextOf(request.targetObject()) : nullptr;
    }
    PlayerMovie* movie = player.movieNamedByTarget(request.target.c_str());
    if (!movie)
        return request.securityContext;
    // A movie still without a sandbox answers none: the load is refused.
    SecurityContext* movieContext = movie->securityContext();
    if (!movieContext || !movieContext->urlOnly()) {
        if (!request.loaderContext)
            return movieContext;
        if (movieContext &&
            sameSecurityDomain(movieContext->url().url().text(), request.loaderContext->url().url().text(), true))
            return movieContext;
    }
    UrlResolution resolved;
    player.resolveUrl(request.url.c_str(), request.securityContext, resolved);
    if (resolved.host().length() == 0)
        return movieContext;
    return request.loaderContext ? request.loaderContext : request.securityContext;
}

int32_t accessTypeFor(CorePlayer& player, const URLRequest& request)
{
    const bool windowTarget = !(request.flags & (URLRequest::kNoBrowserWindow | URLRequest::kTargetIsPath)) &&
                              parseLevelName(request.target.c_str(), false, !player.names().namesIgnoreCase()) < 0;
    if (!request.hasTargetObject() && windowTarget)
        return CorePlayer::kAccessNavigation;
    return (request.flags & URLRequest::kDataLoadBits) ? CorePlayer::kAccessData : CorePlayer::kAccessMovie;
}

// A base override only moves URLs of content that resolves them itself.
UrlResolution requestUrlFor(CorePlayer& player, const URLRequest& request)
{
    if (player.currentSwfVersion() <= 5 || !player.loading().hasBaseUrlOverride())
        return UrlResolution::fromString(request.url.c_str(), nullptr);
    UrlResolution resolved;
    player.resolveUrl(request.url.c_str(), request.securityContext, resolved);
    return resolved;
}

// A body that claims to be multipart but is more than form fields may
// carry a file: only trusted content sends one.
bool suspiciousPost(CorePlayer& player, const URLRequest& request)
{
    if (!request.hasPostData() || request.trusted)
        return false;
    std::string contentType;
    if (!HttpHeaders(request.headers.c_str(), HttpHeaders::kHeaderLines).value("Content-Type", contentType))
        return false;
    const std::vector<uint8_t>& body = request.postData();
    if (!isSuspiciousMultipart(contentType.c_str(), reinterpret_cast<const char*>(body.data()), int32_t(body.size())))
        return false;
    const SecurityContext* requester = request.securityContext;
    player.reportDebuggerTrace(requester ? requester->rootUrlRecord().url().text() : "", request.url.c_str(), 0);
    return true;
}

void reportRefusal(CorePlayer& player, URLRequest& request)
{
    LegacyLoadTargets* legacy = player.loading().legacyTargets;
    if (answeredWithData(legacy, request.targetObject()))
        return;
    LoadListener* listener = request.listener();
    if (!listener || !legacy)
        return;
    PlayerMovie* movie = request.target.empty() ? nullptr : player.movieNamedByTarget(request.target.c_str());
    LoadEventArguments arguments;
    arguments.kind = LoadEventArguments::kError;
    arguments.errorCode = "IllegalRequest";
    legacy->broadcastLoadEvent(listener->object, "onLoadError", legacy->clipObjectOf(movie), arguments);
    request.deleteListener();
}

} // namespace

// Runs the requests queued so far (those queued meanwhile wait for the
// next run): each is checked against the access rules and opened, or
// reported as refused. discard drops them all unopened, their listeners
// with them (teardown).
void CorePlayer::doUrlRequests(bool discard)
{
    TVgc::TelemetrySpan span(".network.dourlrequests", telemetry());
    if (!discard && checkQuitRequested())
        discard = true;
    URLRequest* request = m_urlRequests.detach();
    // Requests queued while these run wait for the next run. The walk keeps
    // its own link, so that a run started from inside a request (a button's
    // action) loses none of these.
    URLRequest* const outerCurrent = m_urlRequests.current();
    while (request) {
        URLRequest* next = request->next;
        request->next = nullptr;
        m_urlRequests.setCurrent(next);
        runUrlRequest(request, discard);
        request = next;
    }
    m_urlRequests.setCurrent(outerCurrent);
}

void CorePlayer::runUrlRequest(URLRequest* request, bool discard)
{
    if (discard || request->url.empty()) {
        delete request;
        return;
    }
    if (skipSpacesThenStartsWithNoCase(request->url.c_str(), "asfunction:")) {
        callAsFunction(*this, *request);
        delete request;
        return;
    }
    if (request->target.empty() && !request->hasTargetObject()) {
        delete request;
        return;
    }
    SecurityContext* context = accessContextFor(*this, *request);
    const UrlResolution url = requestUrlFor(*this, *request);
    if (!context || checkUrlAccess(url.url().text(), context, accessTypeFor(*this, *request), false) != kUrlAccessAllowed ||
        suspiciousPost(*this, *request)) {
        reportRefusal(*this, *request);
        delete request;
        return;
    }
    if (request->flags & URLRequest::kLoadVariables) {
        authorizeQueuedLoad(request, context, url);
        return;
    }
    performUrlRequest(*request, false, context);
    delete request;
}

// Opens an allowed request as a data or a movie load of the context; the
// request stays the caller's.
void CorePlayer::performUrlRequest(URLRequest& request, bool dataLoad, SecurityContext* context)
{
    auto security = std::make_unique<UrlStreamSecurity>(
        this, context, dataLoad ? UrlStreamSecurity::kDataLoad : UrlStreamSecurity::kMovieLoad);
    openUrlRequest(request, request.flags, security);
}

// A variable load's answer reaches the requester's objects: a policy file
// may have to allow it first.
void CorePlayer::authorizeQueuedLoad(URLRequest* request, SecurityContext* context, const UrlResolution& url)
{
    const int32_t mode =
        context->usesExactDomain() ? PolicyCheckRequest::kModeExactDomains : PolicyCheckRequest::kModeSecureSuperdomains;
    PolicyCheckRequest* check = PolicyCheckRequest::create(this, context, onUrlRequestAuthorized, context->url().url().text(),
        url.url().text(), context->rootUrlRecord().url().text(), url.url().text(), PolicyCheckRequest::flags(mode, true, false));
    check->setPayload(new AuthorizedRequest(request, context));
    authorizeStreamRequest(check);
}

} // namespace coreplayer
