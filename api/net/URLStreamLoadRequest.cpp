#include "api/net/URLStreamLoadRequest.h"

#include <cstdlib>

#include "api/net/URLRequestState.h"
#include "player/core/player/CorePlayer.h"
#include "player/net/security/SecurityContext.h"
#include "player/net/MultipartCheck.h"

namespace coreplayer::api {

namespace {

bool hexDigest(const std::string& hex, std::array<uint8_t, 32>& out)
{
    if (hex.size() != 64)
        return false;
    for (size_t i = 0; i < 32; ++i) {
        const std::string pair = hex.substr(2 * i, 2);
        char* end = nullptr;
        out[i] = uint8_t(std::strtoul(pair.c_str(), &end, 16));
        if (*end != 0)
            return false;
    }
    return true;
}

} // namespace

URLRequestState::Failure URLStreamLoadRequest::fromState(const URLRequestState& state, URLStreamLoadRequest& out)
{
    if (URLRequestState::Failure failure = state.effectiveUrl(out.url))
        return failure;
    out.method = state.method();
    out.body = state.bodyBytes();
    std::optional<std::string> block;
    if (URLRequestState::Failure failure = state.headerBlock(block, out.contentTypeGiven))
        return failure;
    out.headerBlock = block.value_or("");
    if (state.httpAll()) {
        state.userAgent(out.userAgent);
        double timeout = 0;
        if (!state.idleTimeout(timeout) && timeout > 0) {
            out.hasIdleTimeout = true;
            out.idleTimeoutMs = timeout;
        }
    }
    std::array<uint8_t, 32> digest{};
    if (const std::optional<std::string> hex = state.digest(); hex && hexDigest(*hex, digest))
        out.digest = digest;
    using Switch = URLRequestState::Switch;
    out.options[URLStreamRequest::kManageCookies] = state.loadSwitch(Switch::kManageCookies);
    out.options[URLStreamRequest::kFollowRedirects] = state.loadSwitch(Switch::kFollowRedirects);
    out.options[URLStreamRequest::kUseCache] = state.loadSwitch(Switch::kUseCache);
    out.options[URLStreamRequest::kCacheResponse] = state.loadSwitch(Switch::kCacheResponse);
    out.options[URLStreamRequest::kAuthenticate] = state.loadSwitch(Switch::kAuthenticate);
    out.options[URLStreamRequest::kSynchronous] = false;
    out.options[URLStreamRequest::kHttpAll] = state.httpAll();
    return {};
}

bool URLStreamLoadRequest::isUploadPost() const
{
    if (!URLRequestState::isPostMethod(method) || !body || body->empty())
        return false;
    const std::string contentType = headerBlock.substr(0, headerBlock.find_first_of("\r\n"));
    return !contentType.empty()
        && isSuspiciousMultipart(contentType.c_str(), reinterpret_cast<const char*>(body->data()), int32_t(body->size()));
}

URLStreamRequest URLStreamLoadRequest::streamRequest(
    CorePlayer& player, SecurityContext* requestContext, const UrlResolution& url,
    UrlStreamSecurity::Purpose securityKind, std::function<bool(const UrlResolution&, URLStreamLogin&)> findLogin) const
{
    URLStreamRequest made;
    made.url = url;
    if (body) {
        made.body = body->data();
        made.bodyLength = int32_t(body->size());
    }
    made.requestHeaders = headerBlock;
    made.method = method.c_str();
    made.userAgent = userAgent.empty() ? nullptr : userAgent.c_str();
    made.hasTimeout = hasIdleTimeout;
    made.timeout = idleTimeoutMs;
    made.options = options;
    made.contentTypeGiven = contentTypeGiven;
    made.swfVersion = requestContext ? requestContext->swfVersion() : player.currentSwfVersion();
    made.security = std::make_unique<UrlStreamSecurity>(&player, requestContext, securityKind);
    if (!user.empty())
        made.login = {user, password, url};
    else if (findLogin)
        findLogin(url, made.login);
    made.findLogin = std::move(findLogin);
    return made;
}

} // namespace coreplayer::api
