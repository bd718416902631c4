#include "player/net/loader/URLStream.h"

#include <cstring>

#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/core/util/CStrings.h"
#include "player/net/loader/URLStreamClient.h"
#include "player/net/security/SecurityUrls.h"

namespace coreplayer {

namespace {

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
    release();
    delete m_client;
}

void URLStream::setRequest(URLStreamRequest& request)
{
    m_requestUrl = request.url;
    m_finalUrl = request.url;
    takeBody(request);
    m_requestHeaders = request.requestHeaders;
    takeTarget(request);
    m_kindFlags = request.kindFlags;
    if (request.hasTimeout)
        setTimeout(request.timeout);
    m_security = std::move(request.security);
    m_options = request.options;
    m_domainEnv = request.domainEnv;
    takeMethod(request.method, m_hasBody && request.bodyLength > 0);
    m_userAgent = request.userAgent ? request.userAgent : "";
}

void URLStream::takeBody(const URLStreamRequest& request)
{
    m_body.clear();
    m_hasBody = false;
    if (isNamedMethod(request.method, "GET") || !request.body)
        return;
    const int32_t length =
        request.bodyLength > 0 ? request.bodyLength : int32_t(std::strlen(reinterpret_cast<const char*>(request.body)));
    m_body.assign(request.body, request.body + length);
    m_hasBody = true;
}

// Content of API version 7 and below sent an asked POST without a body of
// known length as a GET, and relies on it.
void URLStream::takeMethod(const char* method, bool bodyWithLength)
{
    if (method && !isNamedMethod(method, "GET") && !isNamedMethod(method, "POST")) {
        m_method = method;
        return;
    }
    const bool askedPost = isNamedMethod(method, "POST") && m_player->apiVersion() > 7;
    m_method = bodyWithLength || askedPost ? "POST" : "GET";
}

void URLStream::takeTarget(const URLStreamRequest& request)
{
    if (request.target.kind() == ScriptAtom::kObject) {
        m_scriptTarget = request.target;
        m_holdsTargetReference = request.holdTargetReference;
        return;
    }
    m_target = request.target;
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
    m_released = true;
    m_scriptTarget = ScriptAtom::undefined();
    m_holdsTargetReference = false;
    m_method.clear();
    m_redirectLocation.clear();
    m_userAgent.clear();
    m_security.reset();
    if (m_client)
        m_client->detach();
}

bool URLStream::setRedirectLocation(const char* url)
{
    m_redirectLocation = url ? url : "";
    return m_client && m_client->redirect(m_redirectLocation.c_str());
}

bool URLStream::adjustMethodForRedirect(int32_t status)
{
    const bool post = isNamedMethod(m_method.c_str(), "POST");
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
    const ZephylString nextDomain = urlSecurityDomain(next.url().text(), true);
    const ZephylString currentDomain = urlSecurityDomain(m_finalUrl.url().text(), true);
    if (equalsNoCase(nextDomain.text(), currentDomain.text())) {
        m_requestUrl = next;
        followRedirect();
        return true;
    }
    if (m_client)
        m_client->fail();
    return false;
}

void URLStream::setResponseHeaders(const HttpHeaders& headers)
{
    m_responseHeaders = std::make_unique<HttpHeaders>(headers);
    if (m_client)
        m_client->passResponseHeaders();
}

void URLStream::deliverHead(int32_t status, const HttpHeaders& headers, int32_t expectedLength)
{
    m_status = status;
    m_finalUrl = m_requestUrl;
    m_responseHeaders = std::make_unique<HttpHeaders>(headers);
    if (!m_client)
        return;
    m_client->setExpectedLength(expectedLength);
    m_client->passResponseHeaders();
    if (!closed())
        m_client->streamOpened();
}

bool mayAddReferer(const char* requestUrl, const char* refererUrl)
{
    if (!requestUrl || !refererUrl)
        return false;
    if (startsWithNoCase(requestUrl, "https:") && startsWithNoCase(refererUrl, "https:"))
        return true;
    return startsWithNoCase(refererUrl, "http:") || startsWithNoCase(refererUrl, "app:") ||
           startsWithNoCase(refererUrl, "app-storage:");
}

} // namespace coreplayer
