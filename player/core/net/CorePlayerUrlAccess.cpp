#include <string>

#include "player/core/net/DebuggerConsole.h"
#include "player/core/net/UrlSchemeRules.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/core/util/CStrings.h"
#include "player/core/util/UrlUserInfo.h"
#include "player/net/UrlResolution.h"
#include "player/net/UrlText.h"
#include "player/net/security/AccessRuleOverride.h"
#include "player/net/security/SecurityContext.h"
#include "player/net/security/SecurityDomainRecord.h"

namespace coreplayer {

namespace {

constexpr int32_t kNetworkingNone = 2;
// "C:" is a drive, not a scheme.
constexpr int32_t kDriveLetterLength = 2;

// A "file:" URL by its text, whatever form it takes.
bool isFileUrl(const UrlResolution& url)
{
    return url.kind() == kUrlLocal;
}

} // namespace

// Whether content of the context may reach the URL, before anything is
// opened; refusals are traced to an attached debugger.
int32_t CorePlayer::checkUrlAccess(const char* url, const SecurityContext* context, int32_t accessType, bool trustedRequired)
{
    if (!url || !context || !context->effectiveRecord())
        return kUrlAccessRefused;
    const char* rootUrl = context->rootUrlRecord().url().text();
    auto refuse = [&](int32_t code, int32_t furtherMessageId) {
        reportDebuggerTrace(rootUrl, url, furtherMessageId);
        return code;
    };
    if (trustedRequired && !isContextTrusted(context))
        return refuse(kUrlAccessTrustRequired, 0);
    if (!context->isTrustedDomain() && m_security.allowNetworking == kNetworkingNone)
        return refuse(kUrlAccessNetworkingOff, 0);
    if (hasMalformedScheme(url))
        return refuse(kUrlAccessMalformedScheme, 0);
    const int32_t sandbox = context->sandboxType();
    if (sandbox == kSandboxLocalWithFile && hasBlockedScheme(url))
        return refuse(kUrlAccessNetworkRefused, 0);
    if (isScriptLikeUrl(url) && accessType != kAccessNavigation)
        return refuse(kUrlAccessScriptLike, kMessageQuestionableScripting);

    UrlResolution resolved;
    resolveUrl(url, context, resolved);
    // A path that stayed without a root reaches nothing; a URL of a scheme
    // of its own ("file:/x", "dict://h/") is no such path and meets the rules.
    if (!resolved.hasRoot() && urlSchemeLength(skipSpaces(resolved.url().text())) <= kDriveLetterLength)
        return kUrlAccessAllowed;
    // The port the request goes to is the one after the user information.
    const bool networkKind = resolved.kind() == kUrlHttp || resolved.kind() == kUrlFtp;
    if (sandbox != kSandboxLocalTrusted && sandbox != kSandboxApplication && networkKind
        && isBlockedPort(resolved.hostPort(), resolved.kind() == kUrlFtp))
        return kUrlAccessBlockedPort;

    if (AccessRuleOverride* rules = context->effectiveRecord()->accessOverride()) {
        const int32_t answer = rules->checkUrl(resolved, *context, *this, accessType);
        switch (answer) {
        case AccessRuleOverride::kGoOn:
            break;
        case AccessRuleOverride::kAllow:
            return kUrlAccessAllowed;
        case kUrlAccessLocalFileRefused:
            return refuse(answer, kMessageLocalInbound);
        case kUrlAccessNetworkRefused:
            m_securityContexts.recordSandboxViolation(context, resolved.url().text(), isFileUrl(resolved));
            return refuse(answer, kMessageLocalOutbound);
        default:
            return refuse(answer, 0);
        }
    }

    switch (sandbox) {
    case kSandboxLocalTrusted:
        return kUrlAccessAllowed;
    case kSandboxLocalWithFile:
        if (!isFileUrl(resolved)) {
            m_securityContexts.recordSandboxViolation(context, resolved.url().text(), false);
            return refuse(kUrlAccessNetworkRefused, kMessageLocalOutbound);
        }
        if (isUrlShortcutPath(resolved.url().text()))
            return refuse(kUrlAccessNetworkRefused, kMessageLocalOutbound);
        return kUrlAccessAllowed;
    case kSandboxLocalWithNetwork:
        if (!isFileUrl(resolved))
            return kUrlAccessAllowed;
        if (accessType == kAccessData || accessType == kAccessNavigation)
            return refuse(kUrlAccessLocalFileRefused, 0);
        return accessType == kAccessMovie || accessType == kAccessSound ? kUrlAccessAllowed : kUrlAccessRefused;
    default:
        if (isFileUrl(resolved))
            return refuse(kUrlAccessLocalFileRefused, kMessageLocalInbound);
        return kUrlAccessAllowed;
    }
}

// Messages 2 and 3 with the two URLs, then the further message (0 for
// none), while user actions report and a debugger is attached.
void CorePlayer::reportDebuggerTrace(const char* rootUrl, const char* url, int32_t furtherMessageId)
{
    if (!m_userActions.userActionFlag || !m_seams.debuggerConsole)
        return;
    m_seams.debuggerConsole->consoleMessage(kMessageSandbox, localizedText(kMessageSandbox), nullptr, nullptr);
    // The console may be read on another machine: no URL's password reaches it.
    const std::string root = urlWithoutUserInfo(rootUrl);
    const std::string refused = urlWithoutUserInfo(url);
    m_seams.debuggerConsole->consoleMessage(kMessageNotPermitted, localizedText(kMessageNotPermitted), rootUrl ? root.c_str() : nullptr,
                                      url ? refused.c_str() : nullptr);
    if (furtherMessageId != 0)
        m_seams.debuggerConsole->consoleMessage(furtherMessageId, localizedText(furtherMessageId), nullptr, nullptr);
}

// Application content, a trusted domain, or a trusting player.
bool CorePlayer::isPrivilegedContext(const SecurityContext* context)
{
    const SecurityDomainRecord* record = context ? context->effectiveRecord() : nullptr;
    return record && (record->isApplicationSandbox() || record->isPlayerSettings());
}

bool CorePlayer::isContextTrusted(const SecurityContext* context) const
{
    return isPrivilegedContext(context) || m_userActions.userEventActive || m_userActions.userRequestDepth > 0 ||
           m_globals->contentTrusted;
}

// The platform's text of a localised message id; null without one.
const char* CorePlayer::localizedText(int32_t id) { return nullptr; }

} // namespace coreplayer
