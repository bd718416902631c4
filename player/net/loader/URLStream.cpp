/*
 * Holds a request from setRequest to release and does what does not depend on how the bytes
 * travel: choosing the method, counting a reference on the script target, checking redirects that
 * carry request headers and passing the head to the client. On a redirect the transport adjusts
 * the method, asks the client through setRedirectLocation and starts again in followRedirect;
 * deliverHead later makes the requested URL the final one. A policy check answers through
 * redirectPolicyDone, which looks the stream up by id. The stream owns its client: release
 * detaches it, the destructor deletes it.
 */
#include "player/net/loader/URLStream.h"

#include <cstring>

#include "player/core/legacy/LegacyLoadTargets.h"
#include "player/core/net/PolicyCheckRequest.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/core/player/PlayerAsyncTaskList.h"
#include "player/core/util/CStrings.h"
#include "player/net/loader/URLStreamClient.h"
#include "player/net/security/SecurityContext.h"
#include "player/net/security/SecurityUrls.h"

namespace coreplayer {

namespace {

// What the client hears when the new domain refused the request's headers.
constexpr const char* kHeadersRefusedText = "Error #2048";

bool isNamedMethod(const char* method, const char* name)
{
    return method && equalsNoCase(method, name);
}

} // namespace

URLStream::URLStream(CorePlayer* player, URLStreamClient* client)
    : GCRoot(player->gc()), PlayerAsyncTask(player->globals()->asyncTasks(), player), m_player(player),
      m_client(client)
{
}

URLStream::~URLStream()
{
    // The client is detached while it still exists. After an earlier release this does nothing,
    // and the client is deleted all the same.
    release();
    delete m_client;
}

void URLStream::setRequest(URLStreamRequest& request)
{
    m_requestUrl = request.url;
    m_finalUrl = request.url;
    // The body has to be taken before the method, which is chosen by whether there is one.
    takeBody(request);
    m_requestHeaders = request.requestHeaders;
    takeTarget(request);
    m_kindFlags = request.kindFlags;
    if (request.hasTimeout)
        setTimeout(request.timeout);
    // Moved out, like findLogin below, so the caller's request no longer has them afterwards.
    m_security = std::move(request.security);
    m_options = request.options;
    m_domainEnv = request.domainEnv;
    takeMethod(request.method, m_hasBody && request.bodyLength > 0);
    m_userAgent = request.userAgent ? request.userAgent : "";
    m_login = request.login;
    m_findLogin = std::move(request.findLogin);
    m_swfVersion = request.swfVersion;
    m_apiLevel = request.apiLevel;
    m_statusListener = request.statusListener;
    m_contentTypeGiven = request.contentTypeGiven;
}

void URLStream::takeBody(const URLStreamRequest& request)
{
    m_body.clear();
    m_hasBody = false;
    if (isNamedMethod(request.method, "GET") || !request.body)
        return;
    // Without a positive length the body must be zero-terminated text: "a=1" with length 0 is kept
    // as 3 bytes. An empty text still counts as a body.
    const int32_t length =
        request.bodyLength > 0 ? request.bodyLength : int32_t(std::strlen(reinterpret_cast<const char*>(request.body)));
    m_body.assign(request.body, request.body + length);
    m_hasBody = true;
}

// Content of API version 7 and below sent an asked POST without a body of
// known length as a GET, and relies on it.
void URLStream::takeMethod(const char* method, bool bodyWithLength)
{
    // Names other than GET and POST, such as "PUT", are kept as given, with or without a body.
    if (method && !isNamedMethod(method, "GET") && !isNamedMethod(method, "POST")) {
        m_method = method;
        return;
    }
    // A body of stated length makes a POST even if no method was named. An asked POST without one
    // stays a POST at API version 9 and becomes a GET at version 7.
    const bool askedPost = isNamedMethod(method, "POST") && m_player->versions().apiVersion > 7;
    m_method = bodyWithLength || askedPost ? "POST" : "GET";
}

void URLStream::takeTarget(const URLStreamRequest& request)
{
    if (request.target.kind() == ScriptAtom::kObject) {
        setScriptTarget(request.target, request.holdTargetReference);
        return;
    }
    m_target = request.target;
}

// The count goes back to the engine that took it, even when the player has
// been lent another since.
void URLStream::setScriptTarget(ScriptAtom object, bool holdReference)
{
    LegacyLoadTargets* holder = holdReference && object.kind() == ScriptAtom::kObject ? m_player->loading().legacyTargets : nullptr;
    // The new object is retained before the old one is released, so setting the same object again
    // cannot drop its count to zero in between.
    if (holder)
        holder->retainObject(object);
    if (m_targetHolder)
        m_targetHolder->releaseObject(m_scriptTarget);
    m_targetHolder = holder;
    m_scriptTarget = object;
    m_holdsTargetReference = holdReference;
}

void URLStream::setTimeout(double seconds)
{
    m_timeout = seconds;
    m_hasTimeout = true;
}

void URLStream::release()
{
    if (m_released)
        return;
    // Set before the calls below, so that a release coming back through the engine or the client's
    // detach finds the work already begun and returns.
    m_released = true;
    setScriptTarget(ScriptAtom::undefined(), false);
    m_method.clear();
    m_redirectLocation.clear();
    m_userAgent.clear();
    m_security.reset();
    m_login = URLStreamLogin();
    m_findLogin = nullptr;
    if (m_client)
        m_client->detach();
}

bool URLStream::setRedirectLocation(const char* url)
{
    m_redirectLocation = url ? url : "";
    // Without a client nobody can agree to the redirect, so the answer is no.
    return m_client && m_client->redirect(m_redirectLocation.c_str());
}

bool URLStream::adjustMethodForRedirect(int32_t status)
{
    const bool post = isNamedMethod(m_method.c_str(), "POST");
    // A POST answered with 302 goes on as a GET without its body. One answered with 307 returns
    // false unchanged, and the platform stream then hands that answer to the client as it is.
    if (post && status != 307) {
        m_method = "GET";
        dropBody();
        return true;
    }
    if (isNamedMethod(m_method.c_str(), "GET") || isNamedMethod(m_method.c_str(), "HEAD")) {
        dropBody();
        return true;
    }
    return false;
}

void URLStream::dropBody()
{
    m_body.clear();
    m_hasBody = false;
}

bool URLStream::checkRedirect(const char* url)
{
    const UrlResolution next = UrlResolution::fromString(url, &m_finalUrl, true);
    // The comparison is with m_finalUrl, which following a redirect here does not move; it catches
    // up with m_requestUrl when a head is delivered. Within one domain the headers go along
    // without a check.
    if (sameSecurityDomainForUrl(next.url().text(), m_finalUrl, true)) {
        m_requestUrl = next;
        followRedirect();
        return true;
    }
    // Another domain is asked for its policy file when there is a security record and there are
    // headers to ask about; otherwise the load fails here.
    if (m_security && HttpHeaders(m_requestHeaders.c_str(), HttpHeaders::kAfterFirstLine).hasHeaders()) {
        askForHeaderAccess(next);
        return !closed();
    }
    if (m_client)
        m_client->fail();
    return false;
}

// The request's own headers may go to another domain only when its policy
// file grants them; the transfer waits for the answer.
void URLStream::askForHeaderAccess(const UrlResolution& next)
{
    // Kept apart from m_requestUrl until access is granted, and set before the check goes out,
    // since its answer reads it. The caller has already made sure that m_security is set.
    m_pendingRedirect = next;
    SecurityContext* context = m_security->context();
    const char* requester = context ? context->url().url().text() : "";
    const char* root = context ? context->rootUrlRecord().url().text() : "";
    PolicyCheckRequest* check = PolicyCheckRequest::create(
        m_player, context, &URLStream::redirectPolicyDone, requester, next.url().text(), root, next.url().text(),
        PolicyCheckRequest::flags(PolicyCheckRequest::kModeExactDomains, false, true));
    check->setQuiet(true);
    check->setId(int32_t(id()));
    m_player->authorizeStreamRequest(check);
}

// The stream may have gone meanwhile: it is found again by its id.
void URLStream::redirectPolicyDone(PolicyCheckRequest& check, bool allowed)
{
    PlayerAsyncTask* task = check.player()->globals()->asyncTasks().find(uint32_t(check.id()));
    // A stream that is gone, or a task that is no URL stream, leaves nothing to answer.
    URLStream* stream = task ? task->urlStream() : nullptr;
    if (!stream)
        return;
    if (allowed) {
        stream->m_requestUrl = stream->m_pendingRedirect;
        stream->followRedirect();
        return;
    }
    if (!stream->m_client)
        return;
    // The reason comes before the failure, so the client hears why the load ended.
    stream->m_client->prohibited(kHeadersRefusedText);
    stream->m_client->fail();
}

void URLStream::setResponseHeaders(const HttpHeaders& headers)
{
    // Replaces the headers alone; status and final URL stay as they are.
    m_responseHeaders = std::make_unique<HttpHeaders>(headers);
    if (m_client)
        m_client->passResponseHeaders();
}

void URLStream::deliverHead(int32_t status, const HttpHeaders& headers, int32_t expectedLength)
{
    // Status, final URL and headers are stored before the client is called, so it can read them
    // from the stream. After redirects the final URL is that of the last request.
    m_status = status;
    m_finalUrl = m_requestUrl;
    m_responseHeaders = std::make_unique<HttpHeaders>(headers);
    if (!m_client)
        return;
    m_client->setExpectedLength(expectedLength);
    m_client->passResponseHeaders();
    // The client may close the stream while it handles the length or the headers; it is then not
    // told of an opening.
    if (!closed())
        m_client->streamOpened();
}

void URLStream::deliverHeadWithoutLength(int32_t status, const HttpHeaders& headers)
{
    m_status = status;
    m_finalUrl = m_requestUrl;
    m_responseHeaders = std::make_unique<HttpHeaders>(headers);
    if (!m_client)
        return;
    // The client gets no length call at all here, whereas deliverHead passes -1 for an unknown
    // one.
    m_client->passResponseHeaders();
    if (!closed())
        m_client->streamOpened();
}

bool mayAddReferer(const char* requestUrl, const char* refererUrl)
{
    if (!requestUrl || !refererUrl)
        return false;
    // An https page is named to https addresses alone. Pages from http, app and app-storage are
    // named whatever the request's scheme, and others, such as local files, are not.
    if (startsWithNoCase(requestUrl, "https:") && startsWithNoCase(refererUrl, "https:"))
        return true;
    return startsWithNoCase(refererUrl, "http:") || startsWithNoCase(refererUrl, "app:") ||
           startsWithNoCase(refererUrl, "app-storage:");
}

} // namespace coreplayer
