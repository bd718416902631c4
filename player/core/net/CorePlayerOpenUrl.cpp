#include <cstring>
#include <string>
#include <vector>

#include "player/core/net/LevelName.h"
#include "player/core/net/URLRequest.h"
#include "player/core/net/UrlSchemeRules.h"
#include "player/core/net/DebuggerConsole.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/util/CStrings.h"
#include "player/core/util/UrlUserInfo.h"
#include "player/core/util/ZephylString.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/net/HttpHeaders.h"
#include "player/net/UrlResolution.h"
#include "player/net/UrlText.h"
#include "player/net/security/SecurityContext.h"
#include "player/net/security/SecurityDomainRecord.h"

namespace coreplayer {

namespace {

constexpr int32_t kNetworkingAll = 0;
constexpr int32_t kMessageUrlHalted = 6;
constexpr int32_t kMessageWindowHalted = 53;

bool isTokenChar(char c)
{
    const bool alnum = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    return alnum || (c != 0 && std::strchr("!#$%&'*+-.^_`|~", c));
}

// A name of anything but token characters could end the header block and
// smuggle a request of its own into the browser's.
bool isHeaderName(const std::string& name)
{
    if (name.empty())
        return false;
    for (const char c : name) {
        if (!isTokenChar(c))
            return false;
    }
    return true;
}

bool isValidRequestHeaderBlock(const std::string& text)
{
    if (text.empty())
        return true;
    std::vector<std::string> names;
    if (!HttpHeaders(text.c_str(), HttpHeaders::kHeaderLines).headerNames(names))
        return false;
    for (const std::string& name : names) {
        if (!isHeaderName(name))
            return false;
    }
    return true;
}

bool isFileUrl(const UrlResolution& url)
{
    return skipSpacesThenStartsWithNoCase(url.url().text(), "file:") != nullptr;
}

ScriptAtom requestTargetValue(CorePlayer& player, const URLRequest& request, int32_t flags)
{
    if (request.hasTargetObject())
        return request.targetObject();
    const int32_t level = parseLevelName(request.target.c_str(), false, !player.names().namesIgnoreCase());
    if (level >= 0)
        return ScriptAtom::fromInt(level);
    if (flags & URLRequest::kTargetIsPath)
        return player.internAtom(request.target.c_str());
    return ScriptAtom::undefined();
}

bool openInBrowser(CorePlayer& player, URLRequest& request, const std::string& window)
{
    SecurityContext* context = request.securityContext;
    const char* rootUrl = context->rootUrlRecord().url().text();
    UrlResolution resolved;
    player.resolveUrlPlain(request.url.c_str(), resolved);
    const bool userInitiated = request.userInitiated || player.isContextTrusted(context);
    if (!player.navigationAllowed(request.url.c_str(), context, userInitiated) || resolved.url().length() == 0) {
        player.reportDebuggerTrace(rootUrl, request.url.c_str(), 0);
        return false;
    }
    UrlResolution mapped;
    PlayerVmCore* core = player.vmCore();
    const bool isMapped = core && core->resolveAppUrl(resolved.url().text(), mapped);
    const std::string text = (isMapped ? mapped : resolved).url().text();
    if (player.security().allowNetworking != kNetworkingAll && !context->isTrustedDomain()) {
        player.reportDebuggerTrace(rootUrl, text.c_str(), 0);
        return false;
    }
    request.url = text;
    if (!isValidRequestHeaderBlock(request.headers))
        request.headers.clear();
    if (window != request.target)
        request.target = window;
    const std::string data(request.postData().begin(), request.postData().end());
    return player.openUrlInBrowser(request.url.c_str(), request.hasPostData() ? data.c_str() : nullptr, request.target.c_str());
}

void traceRefusedNavigation(CorePlayer& player, int32_t messageId, const char* first, const char* second, const char* url)
{
    DebuggerConsole* console = player.seams().debuggerConsole;
    if (!console)
        return;
    // The console may be read on another machine: no URL's password reaches it.
    const std::string shown = urlWithoutUserInfo(url);
    const std::string names = second ? std::string(first) + " " + second : std::string(first);
    console->consoleMessage(CorePlayer::kMessageSandbox, player.localizedText(CorePlayer::kMessageSandbox), nullptr, nullptr);
    console->consoleMessage(messageId, player.localizedText(messageId), names.c_str(), shown.c_str());
}

} // namespace

// A request that passed the queue: nothing for print and host-command
// URLs, a load into the player for a level, a clip path or flag 0x20
// (the loader started, which owns security from then on), else the
// system's browser under the embedding's and the sandbox's rules. Null
// whenever no load started.
NetworkLoader* CorePlayer::openUrlRequest(URLRequest& request, int32_t flags, std::unique_ptr<UrlStreamSecurity>& security,
                                          uint64_t callerValue)
{
    SecurityContext* context = request.securityContext;
    if (!context || request.url.empty())
        return nullptr;
    const char* url = request.url.c_str();
    if (localFileReadDisabledFor(context)) {
        UrlResolution resolved;
        resolveUrl(url, context, resolved);
        if (isFileUrl(resolved))
            return nullptr;
    }
    // Printing is not offered.
    if (isPrintUrl(url))
        return nullptr;
    const ScriptAtom target = requestTargetValue(*this, request, flags);
    // Host commands travel a road of their own.
    if (skipSpacesThenStartsWithNoCase(url, "VXCommand:"))
        return nullptr;
    SecurityContext* scripting = request.loaderContext ? request.loaderContext : context;
    if (isScriptLikeUrl(url) && !hostAllowsScripting(scripting, kScriptingScriptUrl)) {
        traceRefusedNavigation(*this, kMessageUrlHalted, allowScriptAccessName(), nullptr, url);
        return nullptr;
    }
    const bool browser = target == ScriptAtom::undefined();
    if (browser && isSameWindowTarget(request.target.c_str()) && !hostAllowsScripting(context, kScriptingOwnWindow)) {
        traceRefusedNavigation(*this, kMessageWindowHalted, request.target.c_str(), allowScriptAccessName(), url);
        return nullptr;
    }
    const bool localWithFile = context->sandboxType() == kSandboxLocalWithFile;
    std::string window = request.target;
    if (!window.empty() && !(flags & URLRequest::kNoBrowserWindow) && browser && localWithFile
        && !isSameWindowTarget(window.c_str()) && window != "_blank")
        window = uniqueWindowName(window.c_str());
    if (localWithFile) {
        ZephylString compared;
        urlComparisonForm(url, compared);
        request.url = compared.text();
    }
    if ((flags & URLRequest::kNoBrowserWindow) || !browser) {
        CorePlayer* platform = platformPlayer();
        return (platform ? platform : this)
            ->loadMovieToTarget(request.url.c_str(), target, request, flags, security, callerValue);
    }
    openInBrowser(*this, request, window);
    return nullptr;
}

// The player's own navigation (the settings pages): a request of the
// player's default context, trusted as the player is, opened in the
// system's browser under the navigation rules. The platform's answer;
// false when the rules refused it.
bool CorePlayer::navigateToUrl(const char* url, const char* target, const uint8_t* postData, int32_t postDataLength,
                               const char* headers)
{
    if (!url || !*url)
        return false;
    // A root of the collector lives in its own allocation, never on the stack.
    const std::unique_ptr<URLRequest> request(new URLRequest(*this));
    request->url = url;
    request->target = target ? target : "";
    request->headers = headers ? headers : "";
    if (postData)
        request->setPostData(postData, postDataLength);
    request->trusted = isContextTrusted(nullptr);
    // The player's own pages navigate as the settings manager does.
    request->securityContext = m_securityContexts.settingsContext();
    return openInBrowser(*this, *request, request->target);
}

} // namespace coreplayer
