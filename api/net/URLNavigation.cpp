#include "api/net/URLNavigation.h"

#include <cstring>
#include <memory>
#include <optional>
#include <strings.h>

#include "api/net/URLRequestState.h"
#include "player/core/net/PolicyCheckRequest.h"
#include "player/core/net/URLRequest.h"
#include "player/core/net/UrlSchemeRules.h"
#include "player/core/player/CorePlayer.h"
#include "player/net/HttpHeaders.h"
#include "player/net/UrlResolution.h"
#include "player/net/security/SecurityContext.h"

namespace coreplayer::api {

namespace {

constexpr const char* kUnknownPage = "<unknown>";

// The record waits on the check and goes with it unless the check queued it.
class HeldNavigation : public PolicyCheckRequest::Payload {
public:
    explicit HeldNavigation(URLRequest* record) : record(record) {}
    ~HeldNavigation() override { delete record; }
    URLRequest* record;
};

void queueWhenAllowed(PolicyCheckRequest& check, bool allowed)
{
    auto* held = static_cast<HeldNavigation*>(check.payload());
    if (!allowed || !held || !check.player())
        return;
    URLRequest* record = held->record;
    held->record = nullptr;
    check.player()->queueUrlRequest(record);
}

std::string headerLines(const URLRequestState& request)
{
    std::string lines;
    if (!request.requestHeaders())
        return lines;
    for (const auto& [name, value] : *request.requestHeaders())
        lines += name + ": " + value + "\r\n";
    return lines;
}

bool skipBlanksThenStartsWith(const char* text, const char* prefix)
{
    while (*text == ' ' || *text == '\t' || *text == '\r' || *text == '\n')
        ++text;
    return strncasecmp(text, prefix, strlen(prefix)) == 0;
}

} // namespace

URLNavigation::Outcome URLNavigation::refusal(int32_t errorId, std::vector<std::string> arguments)
{
    Outcome outcome;
    outcome.errorId = errorId;
    outcome.arguments = std::move(arguments);
    return outcome;
}

URLNavigation::Outcome URLNavigation::navigate(CorePlayer& player, SecurityContext* context,
                                               const URLRequestState* request, const char* window, Queued* queued)
{
    if (!context)
        return refusal(kErrNoContext, {});
    if (!request)
        return refusal(kErrNullParam, {"request"});
    const std::string callerUrl = context->url().url().text();
    if (player.allowNetworking() != 0)
        return refusal(kErrNetworkingMode, {callerUrl, kOperation, player.allowNetworkingName()});
    std::string url;
    if (URLRequestState::Failure failed = request->effectiveUrl(url))
        return refusal(failed.id, {failed.argument});
    if (request->hasDigest())
        return refusal(kErrDigestUnsupported, {});
    const std::string headers = headerLines(*request);
    bool multipart = false;
    if (!headers.empty() && !HttpHeaders(headers.c_str(), HttpHeaders::kHeaderLines).isSimpleRequest(multipart))
        return refusal(kErrNotSimpleHeaders, {});
    const std::optional<std::vector<uint8_t>> body = request->bodyBytes();
    const bool bodyNeedsCheck = URLRequestState::isPostMethod(request->method()) && body && !body->empty() &&
                                !multipart;

    const int32_t access = player.checkUrlAccess(url.c_str(), context, CorePlayer::kAccessNavigation, bodyNeedsCheck);
    if (access != CorePlayer::kUrlAccessAllowed) {
        Outcome outcome;
        outcome.accessCode = access;
        outcome.arguments = {callerUrl, url};
        return outcome;
    }
    if (!player.navigationAllowed(url.c_str(), context, player.userEventActive())) {
        Outcome outcome;
        outcome.accessCode = kAccessSchemeRefused;
        outcome.arguments = {callerUrl, url};
        return outcome;
    }
    const std::string windowName = window ? window : "_blank";
    SecurityContext* page = nullptr;
    player.hostPageSecurityContext(page, 0);
    const std::string pageUrl = page ? page->rootUrlRecord().url().text() : kUnknownPage;
    if (skipBlanksThenStartsWith(url.c_str(), "asfunction:"))
        return refusal(kErrAsfunction, {url});
    if (isScriptLikeUrl(url.c_str())) {
        if (!player.hostAllowsScripting(context, CorePlayer::kScriptingScriptUrl))
            return refusal(kErrScriptingUrl, {callerUrl, pageUrl, player.allowScriptAccessName(), url});
    } else if (isSameWindowTarget(windowName.c_str()) &&
               !player.hostAllowsScripting(context, CorePlayer::kScriptingOwnWindow)) {
        return refusal(kErrNavigateWindow, {callerUrl, windowName, pageUrl, player.allowScriptAccessName(), url});
    }

    auto record = std::make_unique<URLRequest>(player);
    record->url = url;
    record->target = windowName;
    record->headers = headers;
    record->securityContext = context;
    record->userInitiated = player.userEventActive();
    record->trusted = player.isContextTrusted(context);
    record->flags = body ? URLRequest::kPost : URLRequest::kGet;
    if (body)
        record->setPostData(body->data(), static_cast<int32_t>(body->size()));
    if (queued)
        *queued = Queued{url, windowName, false};

    if (!headers.empty() || bodyNeedsCheck) {
        const int32_t mode = context->usesExactDomain() ? PolicyCheckRequest::kModeExactDomains
                                                        : PolicyCheckRequest::kModeSecureSuperdomains;
        PolicyCheckRequest* check = PolicyCheckRequest::create(
            &player, context, &queueWhenAllowed, callerUrl.c_str(), url.c_str(),
            context->rootUrlRecord().url().text(), url.c_str(),
            PolicyCheckRequest::flags(mode, bodyNeedsCheck, !headers.empty()));
        check->setPayload(new HeldNavigation(record.release()));
        if (queued)
            queued->awaitsPolicyCheck = true;
        player.authorizeStreamRequest(check);
        return {};
    }
    if (!player.queueUrlRequest(record.release()))
        return refusal(kErrNavigateFailed, {url});
    return {};
}

} // namespace coreplayer::api
