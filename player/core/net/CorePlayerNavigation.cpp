#include <string>

#include "player/core/net/NavigationAllowlist.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/net/UrlResolution.h"
#include "player/net/security/SecurityContext.h"
#include "player/net/security/SecurityContextTable.h"
#include "player/net/security/SecurityDomainRecord.h"

namespace coreplayer {

namespace {

constexpr const char* kScriptAccessNames[] = {"", "always", "never", "sameDomain"};

} // namespace

// False for a setting outside the four, which leaves it as it was.
bool CorePlayer::setAllowScriptAccess(int32_t mode)
{
    if (mode < kScriptAccessUnset || mode > kScriptAccessSameDomain)
        return false;
    m_security.allowScriptAccess = mode;
    return true;
}

// "" while unset (read as "sameDomain"), "always", "never", "sameDomain".
const char* CorePlayer::allowScriptAccessName() const
{
    return kScriptAccessNames[m_security.allowScriptAccess];
}

bool CorePlayer::hostAllowsScripting(const SecurityContext* context, int32_t mode)
{
    if (!context)
        return false;
    if (context->isTrustedDomain())
        return true;
    if (m_security.allowNetworking != 0 || m_security.allowScriptAccess == kScriptAccessNever)
        return false;
    const int32_t sandbox = context->sandboxType();
    if (sandbox == kSandboxLocalTrusted)
        return true;
    SecurityContext* hostPage = nullptr;
    if (hostPageSecurityContext(hostPage, 0) != kHostPageUnknown)
        return false;
    if (mode == kScriptingOwnWindow || sandbox != kSandboxLocalWithFile)
        return true;
    // Local content may not script a page it cannot see.
    m_securityContexts.reportViolation(SecurityContextTable::kMessageSecurityContext, context->rootUrlRecord().url().text(),
                                       "<unknown>");
    return false;
}

// kHostPageUnknown, or kHostPageKnown with the page's context (which 1:
// the top page).
int32_t CorePlayer::hostPageSecurityContext(SecurityContext*& context, int32_t which)
{
    context = nullptr;
    const char* url = which == 1 ? topPageUrl() : hostPageUrl();
    if (!url)
        return kHostPageUnknown;
    context = m_securityContexts.contextForHostPage(UrlResolution::fromString(url, nullptr));
    return kHostPageKnown;
}

// Whether content of the context may open the URL in the system's
// browser, with or without the user's action behind it.
bool CorePlayer::navigationAllowed(const char* url, const SecurityContext* context, bool userInitiated)
{
    if (!context || !context->effectiveRecord())
        return false;
    UrlResolution resolved;
    resolveUrlPlain(url, resolved);
    return navigationListAllows(context->sandboxType(), userInitiated, resolved.url().text());
}

// Local content's stand-in for the window name, the same for the same
// name (ASCII case ignored) for the player's life.
std::string CorePlayer::uniqueWindowName(const char* windowName)
{
    return m_windowNames.generatedName(windowName ? windowName : "", m_globals->random());
}

// Against the base override when one is set; else the URL on its own.
void CorePlayer::resolveUrlPlain(const char* url, UrlResolution& out)
{
    if (m_loading.hasBaseUrlOverride()) {
        resolveUrl(url, nullptr, out);
        return;
    }
    out.set(url, nullptr);
}

// The URLs of the page that shows the player and of its top page; null when
// the platform cannot tell, as the phone never can.
const char* CorePlayer::hostPageUrl() { return nullptr; }
const char* CorePlayer::topPageUrl() { return nullptr; }

} // namespace coreplayer
