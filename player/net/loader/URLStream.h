#pragma once

// The stream half of a URL transfer: the request as the opener gave it, the
// response's status and head, and the rules that decide what a redirect
// does to the request. A platform provider derives from it and runs the
// transfer; its task id is the stream's id, and cancelling the task ends
// the transfer. The stream owns its client.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "player/core/player/PlayerAsyncTask.h"
#include "player/core/player/ScriptAtom.h"
#include "player/net/HttpHeaders.h"
#include "player/net/UrlResolution.h"
#include "player/net/loader/UrlStreamSecurity.h"
#include "vm/gc/GCRoot.h"

namespace coreplayer {

class LegacyLoadTargets;
class PolicyCheckRequest;
class URLStreamClient;

// A login for a transfer's authentication challenges: it answers only a
// challenge of the scheme, host and port of the URL it was found for.
struct URLStreamLogin {
    std::string user;
    std::string password;
    UrlResolution scope;

    bool empty() const { return user.empty(); }
};

// What an opener asks of a stream.
struct URLStreamRequest {
    // Meanings belong to the provider; they travel unchanged.
    static constexpr std::array<bool, 8> kDefaultOptions = {true, true, true, false, true, false, false, false};
    // The options by index.
    enum Option : size_t {
        kManageCookies,
        kFollowRedirects,
        kUseCache,
        kCacheResponse,
        kAuthenticate,
        kSynchronous,
        kHttpAll,
    };
    // Kind flag of a body in the object encoding.
    static constexpr uint32_t kAmfBody = 0x200;

    UrlResolution url;
    // With a length the bytes are the body; without one a NUL-terminated text.
    const uint8_t* body = nullptr;
    int32_t bodyLength = 0;
    // The content type on the first line, then extra header lines.
    std::string requestHeaders;
    ScriptAtom target = ScriptAtom::undefined();
    // A script-object target is held by a counted reference.
    bool holdTargetReference = false;
    uint32_t kindFlags = 0;
    bool hasTimeout = false;
    double timeout = 0;
    std::unique_ptr<UrlStreamSecurity> security;
    std::array<bool, 8> options = kDefaultOptions;
    void* domainEnv = nullptr;
    // Null, "GET" or "POST" let the body and the API version choose.
    const char* method = nullptr;
    const char* userAgent = nullptr;
    // Found for the request URL or given with the request; empty for none.
    URLStreamLogin login;
    // Finds the stored login of a URL the transfer was redirected to; may be empty.
    std::function<bool(const UrlResolution&, URLStreamLogin&)> findLogin;
    // The requesting movie's SWF version and the player's API compatibility
    // level (0 when not known).
    int32_t swfVersion = 0;
    int32_t apiLevel = 0;
    // Someone hears the response status: error answers are delivered too.
    bool statusListener = false;
    // The content type goes even without a body.
    bool contentTypeGiven = false;
};

class URLStream : public TVgc::GCRoot, public PlayerAsyncTask {
public:
    URLStream(CorePlayer* player, URLStreamClient* client);
    // Releases, then deletes the client.
    ~URLStream() override;

    URLStream* urlStream() override { return this; }

    void setRequest(URLStreamRequest& request);
    // Begins the transfer; false when it could not begin.
    virtual bool start() = 0;
    // Lets go of what the opener lent and detaches the client. Once.
    void release();

    // A redirect's target reaches the client, whose answer is whether to follow.
    bool setRedirectLocation(const char* url);
    // After a redirect of the status: whether the request may follow it
    // without being asked again (its body dropped when it becomes a GET).
    bool adjustMethodForRedirect(int32_t status);
    // Same security domain: the request moves to the URL (true). Another
    // domain with custom headers: a quiet policy check decides later, the
    // answer is whether the stream is still open. Otherwise the client fails.
    bool checkRedirect(const char* url);
    // Keeps a copy and tells the client.
    void setResponseHeaders(const HttpHeaders& headers);
    bool isSuccessStatus() const { return m_status == 0 || (m_status >= 200 && m_status <= 299); }

    // Closed once its task is cancelled; callbacks then do nothing.
    bool closed() const { return cancelled(); }
    CorePlayer* player() const { return m_player; }
    URLStreamClient* streamClient() const { return m_client; }
    const UrlResolution& requestUrl() const { return m_requestUrl; }
    const UrlResolution& finalUrl() const { return m_finalUrl; }
    void setRequestUrl(const UrlResolution& url) { m_requestUrl = url; }
    void setFinalUrl(const UrlResolution& url) { m_finalUrl = url; }
    bool hasBody() const { return m_hasBody; }
    const std::vector<uint8_t>& body() const { return m_body; }
    const std::string& requestHeaders() const { return m_requestHeaders; }
    ScriptAtom target() const { return m_target; }
    ScriptAtom scriptTarget() const { return m_scriptTarget; }
    bool holdsTargetReference() const { return m_holdsTargetReference; }
    uint32_t kindFlags() const { return m_kindFlags; }
    bool finished() const { return m_finished; }
    void setFinished(bool on) { m_finished = on; }
    int32_t status() const { return m_status; }
    void setStatus(int32_t status) { m_status = status; }
    const HttpHeaders* responseHeaders() const { return m_responseHeaders.get(); }
    UrlStreamSecurity* security() const { return m_security.get(); }
    void* domainEnv() const { return m_domainEnv; }
    const std::string& redirectLocation() const { return m_redirectLocation; }
    const std::string& method() const { return m_method; }
    const std::string& userAgent() const { return m_userAgent; }
    const std::array<bool, 8>& options() const { return m_options; }
    bool option(URLStreamRequest::Option which) const { return m_options[which]; }
    const URLStreamLogin& login() const { return m_login; }
    void setLogin(const URLStreamLogin& login) { m_login = login; }
    // Looks the stored login of url up; false without one.
    bool findLogin(const UrlResolution& url, URLStreamLogin& login) const
    {
        return m_findLogin && m_findLogin(url, login);
    }
    int32_t swfVersion() const { return m_swfVersion; }
    int32_t apiLevel() const { return m_apiLevel; }
    bool statusListener() const { return m_statusListener; }
    void setStatusListener(bool on) { m_statusListener = on; }
    bool contentTypeGiven() const { return m_contentTypeGiven; }
    bool hasTimeout() const { return m_hasTimeout; }
    double timeout() const { return m_timeout; }
    void setTimeout(double seconds);

protected:
    // Runs the request again at requestUrl, once a redirect is allowed.
    virtual void followRedirect() = 0;
    // The head of a response: the client hears the length, the headers and
    // the opening, in that order. A length of -1 is unknown.
    void deliverHead(int32_t status, const HttpHeaders& headers, int32_t expectedLength);
    // The same without a length for the client.
    void deliverHeadWithoutLength(int32_t status, const HttpHeaders& headers);
    void dropBody();

private:
    void takeBody(const URLStreamRequest& request);
    void takeMethod(const char* method, bool bodyWithLength);
    void takeTarget(const URLStreamRequest& request);
    void setScriptTarget(ScriptAtom object, bool holdReference);
    void askForHeaderAccess(const UrlResolution& next);
    static void redirectPolicyDone(PolicyCheckRequest& check, bool allowed);

    CorePlayer* m_player;
    URLStreamClient* m_client;
    UrlResolution m_requestUrl;
    UrlResolution m_finalUrl;
    bool m_hasBody = false;
    std::vector<uint8_t> m_body;
    std::string m_requestHeaders;
    ScriptAtom m_target = ScriptAtom::undefined();
    ScriptAtom m_scriptTarget = ScriptAtom::undefined();
    bool m_holdsTargetReference = false;
    // The engine that counts the held target; null while none is held.
    LegacyLoadTargets* m_targetHolder = nullptr;
    uint32_t m_kindFlags = 0;
    bool m_finished = false;
    int32_t m_status = 0;
    std::unique_ptr<HttpHeaders> m_responseHeaders;
    std::unique_ptr<UrlStreamSecurity> m_security;
    void* m_domainEnv = nullptr;
    std::string m_redirectLocation;
    std::string m_method;
    std::string m_userAgent;
    std::array<bool, 8> m_options = URLStreamRequest::kDefaultOptions;
    bool m_hasTimeout = false;
    double m_timeout = 0;
    bool m_released = false;
    UrlResolution m_pendingRedirect;
    URLStreamLogin m_login;
    std::function<bool(const UrlResolution&, URLStreamLogin&)> m_findLogin;
    int32_t m_swfVersion = 0;
    int32_t m_apiLevel = 0;
    bool m_statusListener = false;
    bool m_contentTypeGiven = false;
};

// Whether a request for requestUrl may carry a Referer of refererUrl: https
// to https, and otherwise only an http or application referrer.
bool mayAddReferer(const char* requestUrl, const char* refererUrl);

} // namespace coreplayer
