#include "player/core/player/CorePlayer.h"

#include "player/core/legacy/LegacyLoadTargets.h"
#include "player/core/net/LevelName.h"
#include "player/core/net/URLRequest.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/core/player/PlayerMovie.h"
#include "player/net/UrlResolution.h"
#include "player/net/security/SecurityContext.h"
#include "player/net/security/SecurityDomainRecord.h"

namespace coreplayer {

namespace {

// Only the streaming classes' loads replace a pending load of their object below SWF 8.
bool isStreamLoad(int32_t flags)
{
    return flags == URLRequest::kStreamLoad800 || flags == URLRequest::kStreamLoad1000 ||
           flags == URLRequest::kStreamLoad4000;
}

bool sameTargetObject(const URLRequest& a, const URLRequest& b)
{
    return a.targetObject() == b.targetObject();
}

bool sameWindow(const URLRequest& a, const URLRequest& b)
{
    return a.target == b.target;
}

// A window name that names a clip the requester reaches is a load into
// that clip, never replaced as a window.
bool targetReachable(CorePlayer& player, const URLRequest& request)
{
    const char* target = request.target.c_str();
    if (parseLevelName(target, false, !player.names().namesIgnoreCase()) >= 0) {
        const PlayerMovie* movie = player.movieNamedByTarget(target);
        return movie && (!request.securityContext || request.securityContext->mayAccess(movie->securityContext()));
    }
    LegacyLoadTargets* legacy = player.loading().legacyTargets;
    return legacy && legacy->reachesClip(target, request.securityContext);
}

} // namespace

// Takes the request; false when it was dropped (deleted): header text of
// 8192 characters or more, or a local file while the requester may not
// read local files. A pending request of the same target object, or of
// the same window name, is replaced in its place.
bool CorePlayer::queueUrlRequest(URLRequest* request)
{
    if (!request)
        return false;
    if (request->headers.size() >= URLRequest::kMaxHeadersLength) {
        delete request;
        return false;
    }
    if (localFileReadDisabledFor(request->securityContext)) {
        UrlResolution resolved;
        resolveUrl(request->url.c_str(), request->securityContext, resolved);
        if (resolved.kind() == kUrlLocal) {
            delete request;
            return false;
        }
    }
    const int32_t version = currentSwfVersion();
    if (request->hasTargetObject() && (version > 7 || isStreamLoad(request->flags))
        && m_urlRequests.replace(request, sameTargetObject))
        return true;
    if (!request->target.empty() && (version > 8 || request->flags == URLRequest::kTargetIsPath) && !targetReachable(*this, *request) &&
        m_urlRequests.replace(request, sameWindow))
        return true;
    m_urlRequests.append(request);
    return true;
}

// The movie a level name or a clip path names; null when none.
PlayerMovie* CorePlayer::movieNamedByTarget(const char* target)
{
    const int32_t level = parseLevelName(target, false, !m_names.namesIgnoreCase());
    if (level < 0)
        return m_loading.legacyTargets ? m_loading.legacyTargets->movieOfClip(target) : nullptr;
    for (PlayerMovie* movie = m_movies; movie; movie = movie->nextMovie) {
        if (movie->level == level)
            return movie;
    }
    return nullptr;
}

// The settings files bar local files to content neither trusted nor the application's.
bool CorePlayer::localFileReadDisabledFor(const SecurityContext* context) const
{
    if (context) {
        const SecurityDomainRecord* record = context->effectiveRecord();
        if ((record && record->isApplicationSandbox()) || context->isTrustedDomain())
            return false;
    }
    return m_globals->localFileReadDisable;
}

} // namespace coreplayer
