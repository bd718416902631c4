#include <cstring>
#include <string>

#include "player/core/net/DebuggerConsole.h"
#include "player/core/net/PolicyCheckRequest.h"
#include "player/core/net/PolicyFileChecks.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/core/util/CStrings.h"
#include "player/core/util/UrlUserInfo.h"
#include "player/net/security/SecurityContext.h"

namespace coreplayer {

namespace {

// The form urlsDiffer compares: escapes decoded, no trailing '/', no
// default port of web URLs.
std::string comparedForm(const char* url)
{
    std::string out;
    for (const char* p = url ? url : ""; *p; ++p) {
        uint8_t byte = 0;
        if (*p == '%' && p[1] && parseHexPair(p[1], p[2], &byte) == 2) {
            out += static_cast<char>(byte);
            p += 2;
        } else {
            out += *p;
        }
    }
    if (!out.empty() && out.back() == '/')
        out.pop_back();
    const char* text = out.c_str();
    const char* afterScheme = startsWithNoCase(text, "http://");
    const char* defaultPort = ":80";
    if (!afterScheme) {
        afterScheme = startsWithNoCase(text, "https://");
        defaultPort = ":443";
    }
    if (afterScheme) {
        const size_t authorityEnd = (afterScheme - text) + std::strcspn(afterScheme, "/?#");
        const size_t portLength = std::strlen(defaultPort);
        if (authorityEnd >= portLength && out.compare(authorityEnd - portLength, portLength, defaultPort) == 0)
            out.erase(authorityEnd - portLength, portLength);
    }
    return out;
}

} // namespace

// Escapes decoded, trailing '/' and default ports dropped, case ignored.
bool CorePlayer::urlsDiffer(const char* first, const char* second)
{
    return !equalsNoCase(comparedForm(first).c_str(), comparedForm(second).c_str());
}

// The process's: the first classification in any player freezes it.
LocalSecurityEnforcement& CorePlayer::localSecurityEnforcement()
{
    return m_globals->localSecurityEnforcement();
}

int32_t CorePlayer::localFileLegacyAction()
{
    return m_globals->localFileLegacyAction;
}

bool CorePlayer::isTrustedLocalUrl(const char* url)
{
    // Trusted local paths of the settings files are not read yet; the
    // player's own trust still holds.
    return m_globals->contentTrusted;
}

SecurityHost::PolicyAnswer CorePlayer::authorizePolicyNow(const SecurityContext* accessor, const char* targetUrl)
{
    switch (checkUrlAccessSync(accessor, targetUrl)) {
    case PolicyCheckRequest::kProbeAllowed:
        return kPolicyAllowed;
    case PolicyCheckRequest::kProbeRefused:
        return kPolicyRefused;
    default:
        return kPolicyUndecided;
    }
}

void CorePlayer::offerLocalSecurityDialog(const char* contentUrl, const char* otherText, bool otherIsLocal, int32_t contentVersion,
    int32_t otherVersion)
{
    m_localSecurityNotice.offer(contentUrl, otherText, otherIsLocal, contentVersion, otherVersion);
}

// The context the player acts in on its own behalf: made on first use
// for the main movie's URL (empty before there is one), SWF 7, trusted.
SecurityContext* CorePlayer::defaultSecurityContext()
{
    const SecurityContext* root = rootSecurityContext();
    return m_securityContexts.defaultContext(root ? root->url() : UrlResolution());
}

bool CorePlayer::reportsViolations()
{
    return m_userActions.userActionFlag && m_seams.debuggerConsole;
}

void CorePlayer::traceViolation(const char* message, const char* firstUrl, const char* secondUrl)
{
    if (!m_seams.debuggerConsole)
        return;
    const std::string first = urlWithoutUserInfo(firstUrl);
    const std::string second = urlWithoutUserInfo(secondUrl);
    m_seams.debuggerConsole->consoleMessage(DebuggerConsole::kNamedMessage, message, firstUrl ? first.c_str() : nullptr,
                                      secondUrl ? second.c_str() : nullptr);
}

void CorePlayer::loadPolicyFile(const char* url, SecurityContext* acting)
{
    if (m_seams.policyFileChecks)
        m_seams.policyFileChecks->loadPolicyFile(url, acting);
}

// The platform shows the local-security notice with the content's and the
// other's texts and answers the user's choice (2: open the settings page).
// The phone shows none and answers 1.
int32_t CorePlayer::showLocalSecurityNotice(const char* contentText, const char* otherText, bool otherIsLocal)
{
    return 1;
}

} // namespace coreplayer
