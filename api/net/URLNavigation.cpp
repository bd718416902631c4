#include "api/net/URLNavigation.h"

#include <cstring>
#include <memory>
#include <optional>
#include <strings.h>

#include "api/net/DiscardingUrlLoad.h"
#include "api/net/URLRequestState.h"
#include "player/core/net/PolicyCheckRequest.h"
#include "player/core/net/URLRequest.h"
#include "player/core/net/UrlSchemeRules.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/core/player/PlayerAsyncTask.h"
#include "player/core/player/PlayerAsyncTaskList.h"
#include "player/net/HttpHeaders.h"
#include "player/net/UrlResolution.h"
#include "player/net/loader/LoaderHost.h"
#include "player/net/loader/URLStream.h"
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

// The check names the load by its stream's task id: the load may be gone
// by the time the check answers.
class HeldSend : public PolicyCheckRequest::Payload {
public:
    explicit HeldSend(uint64_t taskId) : taskId(taskId) {}
    uint64_t taskId;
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

DiscardingUrlLoad* heldLoad(CorePlayer& player, uint64_t taskId)
{
    PlayerAsyncTask* task = player.globals()->asyncTasks().find(taskId);
    URLStream* stream = task ? task->urlStream() : nullptr;
    return stream ? static_cast<DiscardingUrlLoad*>(stream->streamClient()) : nullptr;
}

void sendWhenAllowed(PolicyCheckRequest& check, bool allowed)
{
    auto* held = static_cast<HeldSend*>(check.payload());
    if (!held || !check.player())
        return;
    DiscardingUrlLoad* load = heldLoad(*check.player(), held->taskId);
    if (!load)
        return;
    if (allowed)
        check.player()->urlStreams().appendStream(*load);
    else
        load->drop();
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

URLNavigation::Outcome URLNavigation::accessRefusal(int32_t accessCode, const std::string& callerUrl,
                                                    const std::string& url)
{
    Outcome outcome;
    outcome.accessCode = accessCode;
    outcome.arguments = {callerUrl, url};
    return outcome;
}

URLNavigation::Outcome URLNavigation::checkSimpleHeaders(const URLRequestState& request, std::string& lines,
                                                         bool& bodyNeedsCheck)
{
    lines = headerLines(request);
    bool multipart = false;
    if (!lines.empty() && !HttpHeaders(lines.c_str(), HttpHeaders::kHeaderLines).isSimpleRequest(multipart))
        return refusal(kErrNotSimpleHeaders, {});
    const std::optional<std::vector<uint8_t>> body = request.bodyBytes();
    bodyNeedsCheck = URLRequestState::isPostMethod(request.method()) && body && !body->empty() && !multipart;
    return {};
}

PolicyCheckRequest* URLNavigation::policyCheck(CorePlayer& player, SecurityContext* context, const std::string& url,
                                               bool bodyNeedsCheck, bool hasHeaders,
                                               PolicyCheckRequest::Completion done)
{
    const int32_t mode =
        context->usesExactDomain() ? PolicyCheckRequest::kModeExactDomains : PolicyCheckRequest::kModeSecureSuperdomains;
    const std::string callerUrl = context->url().url().text();
    return PolicyCheckRequest::create(&player, context, done, callerUrl.c_str(), url.c_str(),
                                      context->rootUrlRecord().url().text(), url.c_str(),
                                      PolicyCheckRequest::flags(mode, bodyNeedsCheck, hasHeaders));
}

URLNavigation::Outcome URLNavigation::navigate(CorePlayer& player, SecurityContext* context,
                                               const URLRequestState* request, const char* window, Queued* queued)
{
    if (!context)
        return refusal(kErrNoContext, {});
    if (!request)
        return refusal(kErrNullParam, {"request"});
    const std::string callerUrl = context->url().url().text();
    if (player.security().allowNetworking != 0)
        return refusal(kErrNetworkingMode, {callerUrl, kOperation, player.allowNetworkingName()});
    std::string url;
    if (URLRequestState::Failure failed = request->effectiveUrl(url))
        return refusal(failed.id, {failed.argument});
    if (request->hasDigest())
        return refusal(kErrDigestUnsupported, {});
    std::string headers;
    bool bodyNeedsCheck = false;
    if (Outcome refused = checkSimpleHeaders(*request, headers, bodyNeedsCheck); refused.refused())
        return refused;

    const int32_t access = player.checkUrlAccess(url.c_str(), context, CorePlayer::kAccessNavigation, bodyNeedsCheck);
    if (access != CorePlayer::kUrlAccessAllowed)
        return accessRefusal(access, callerUrl, url);
    if (!player.navigationAllowed(url.c_str(), context, player.userActions().userEventActive))
        return accessRefusal(kAccessSchemeRefused, callerUrl, url);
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

    const std::optional<std::vector<uint8_t>> body = request->bodyBytes();
    auto record = std::make_unique<URLRequest>(player);
    record->url = url;
    record->target = windowName;
    record->headers = headers;
    record->securityContext = context;
    record->userInitiated = player.userActions().userEventActive;
    record->trusted = player.isContextTrusted(context);
    record->flags = body ? URLRequest::kPost : URLRequest::kGet;
    if (body)
        record->setPostData(body->data(), static_cast<int32_t>(body->size()));
    if (queued)
        *queued = Queued{url, windowName, false};

    if (!headers.empty() || bodyNeedsCheck) {
        PolicyCheckRequest* check = policyCheck(player, context, url, bodyNeedsCheck, !headers.empty(), &queueWhenAllowed);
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

URLNavigation::Outcome URLNavigation::send(CorePlayer& player, SecurityContext* context,
                                           const URLRequestState* request, Queued* queued)
{
    if (!request)
        return refusal(kErrNullParam, {"request"});
    if (request->hasDigest())
        return refusal(kErrDigestUnsupported, {});
    if (!context)
        return refusal(kErrNoContext, {});
    std::string url;
    if (URLRequestState::Failure failed = request->effectiveUrl(url))
        return refusal(failed.id, {failed.argument});
    std::string headers;
    bool bodyNeedsCheck = false;
    if (Outcome refused = checkSimpleHeaders(*request, headers, bodyNeedsCheck); refused.refused())
        return refused;
    const int32_t access = player.checkUrlAccess(url.c_str(), context, CorePlayer::kAccessData, bodyNeedsCheck);
    if (access != CorePlayer::kUrlAccessAllowed)
        return accessRefusal(access, context->url().url().text(), url);

    std::optional<std::string> block;
    bool contentTypeGiven = false;
    if (URLRequestState::Failure failed = request->headerBlock(block, contentTypeGiven))
        return refusal(failed.id, {failed.argument});
    LoaderHost* host = player.loading().loaderHost;
    if (!host)
        return {};
    const std::optional<std::vector<uint8_t>> body = request->bodyBytes();
    URLStreamRequest streamRequest;
    streamRequest.url = UrlResolution::fromString(url.c_str(), &context->url());
    streamRequest.method = request->method().c_str();
    streamRequest.body = body ? body->data() : nullptr;
    streamRequest.bodyLength = body ? int32_t(body->size()) : 0;
    streamRequest.requestHeaders = block ? *block : std::string();
    streamRequest.security = std::make_unique<UrlStreamSecurity>(&player, context, UrlStreamSecurity::kDataLoad);
    DiscardingUrlLoad* load = DiscardingUrlLoad::open(*host, streamRequest);
    if (queued)
        *queued = Queued{url, std::string(), false};

    if (!headers.empty() || bodyNeedsCheck) {
        PolicyCheckRequest* check = policyCheck(player, context, url, bodyNeedsCheck, !headers.empty(), &sendWhenAllowed);
        check->setPayload(new HeldSend(load->stream().id()));
        if (queued)
            queued->awaitsPolicyCheck = true;
        player.authorizeStreamRequest(check);
        return {};
    }
    player.urlStreams().appendStream(*load);
    return {};
}

} // namespace coreplayer::api
