#include "player/core/net/PolicyCheckRequest.h"
#include "player/core/net/PolicyFileChecks.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/core/util/CStrings.h"
#include "player/net/UrlResolution.h"
#include "player/net/UrlText.h"
#include "player/net/security/AccessRuleOverride.h"
#include "player/net/security/SecurityContext.h"
#include "player/net/security/SecurityDomainRecord.h"
#include "player/net/security/SecurityUrls.h"

namespace coreplayer {

namespace {

enum GlobalPermission : int32_t { kGlobalRefuse = 2, kGlobalAllow = 3 };

// A socket read names a host and a port from 1 to 65535.
bool isSocketRead(const char* target)
{
    const char* rest = skipSpacesThenStartsWithNoCase(target, "xmlsocket://");
    if (!rest)
        rest = skipSpacesThenStartsWithNoCase(target, "tlssocket://");
    if (!rest)
        return false;
    ZephylString host;
    int32_t port = -1;
    return splitHostPort(rest, host, port) && host.length() > 0 && port >= 1 && port <= 65535;
}

bool isFileText(const char* url)
{
    return skipSpacesThenStartsWithNoCase(url, "file:") != nullptr;
}

// A target of no scheme is read relative to the requester.
void resolveSchemelessTarget(CorePlayer& player, PolicyCheckRequest& request)
{
    if (hasBareColon(request.targetUrl().text()))
        return;
    UrlResolution resolved;
    player.resolveUrl(request.targetUrl().text(), request.context(), resolved);
    ZephylString target = resolved.url();
    normalizeUrlHost(target);
    request.setTargetUrl(target);
}

// Https data is the same domain's only for https content, when the mode
// asks for secure origins.
bool takesSameDomainShortcut(const PolicyCheckRequest& request, bool plainRead)
{
    const char* source = request.requesterUrl().text();
    const char* target = request.targetUrl().text();
    const bool secureTarget = skipSpacesThenStartsWithNoCase(target, "https:") != nullptr;
    if (request.mode() != PolicyCheckRequest::kModeSuperdomains && secureTarget
        && !skipSpacesThenStartsWithNoCase(source, "https:"))
        return false;
    return plainRead && sameSecurityDomain(source, target, request.comparesExactDomains());
}

} // namespace

// Completes the stream check, at once or through the policy files.
void CorePlayer::authorizeStreamRequest(PolicyCheckRequest* request)
{
    if (!request)
        return;
    const SecurityContext* context = request->context();
    const SecurityDomainRecord* record = context ? context->effectiveRecord() : nullptr;
    if (!record)
        return request->complete(false);
    if (context->isTrustedDomain())
        return request->complete(true);
    if (AccessRuleOverride* rules = record->accessOverride()) {
        const int32_t answer = rules->checkStream(*request);
        if (answer != AccessRuleOverride::kGoOn)
            return request->complete(answer == AccessRuleOverride::kAllow);
    }
    const int32_t sandbox = context->sandboxType();
    if (sandbox == kSandboxLocalWithFile || sandbox == kSandboxLocalTrusted)
        return request->complete(true);

    resolveSchemelessTarget(*this, *request);
    const char* target = request->targetUrl().text();
    if (!hasBareColon(target))
        return request->complete(true);
    const bool socketRead = !isNetworkUrl(target) && isSocketRead(target);
    const bool localRead = sandbox == kSandboxLocalWithNetwork && isFileText(target);
    if (!isNetworkUrl(target) && !socketRead && !localRead)
        return request->complete(false);
    if (sandbox == kSandboxLocalWithNetwork) {
        if (localRead)
            return request->complete(true);
    } else if (takesSameDomainShortcut(*request, !socketRead)) {
        return request->complete(true);
    }
    if (!m_seams.policyFileChecks)
        return request->complete(false);
    m_seams.policyFileChecks->checkPolicyAccess(*request);
}

// When no policy file decided: the user's answer for the domain. False
// when the check was refused; true when allowed or waiting for the user.
bool CorePlayer::requestUserPermission(PolicyCheckRequest* request)
{
    if (!request)
        return false;
    if (stopping()) {
        request->release();
        return false;
    }
    const SecurityContext* context = request->context();
    SecurityDomainRecord* record = context ? context->effectiveRecord() : nullptr;
    const bool mayAsk = record && context->sandboxType() != kSandboxLocalWithNetwork
        && request->mode() == PolicyCheckRequest::kModeSecureSuperdomains && request->permissionArmed()
        && sameSecurityDomain(request->requesterUrl().text(), request->targetUrl().text(), false);
    if (!mayAsk) {
        request->complete(false);
        return false;
    }
    if (m_globals->globalPermissionSetting == kGlobalAllow || m_globals->globalPermissionSetting == kGlobalRefuse) {
        const bool allowed = m_globals->globalPermissionSetting == kGlobalAllow;
        request->complete(allowed);
        return allowed;
    }
    switch (record->permissionState()) {
    case SecurityDomainRecord::kPermissionNeverAsked:
    case SecurityDomainRecord::kPermissionAsking:
        // Without a prompt nobody would ever answer: the check is refused
        // rather than left waiting.
        if (!askUserPermission(record, request)) {
            request->complete(false);
            return false;
        }
        record->setPermissionState(SecurityDomainRecord::kPermissionAsking);
        return true;
    case SecurityDomainRecord::kPermissionRefused:
        request->complete(false);
        return false;
    case SecurityDomainRecord::kPermissionAllowed:
        request->complete(true);
        return true;
    default:
        return true;
    }
}

// The stream check run at once: PolicyCheckRequest's probe results.
int32_t CorePlayer::checkUrlAccessSync(const SecurityContext* context, const char* url)
{
    const char* rootUrl = context ? context->rootUrlRecord().url().text() : "";
    const int32_t mode = context && context->usesExactDomain() ? PolicyCheckRequest::kModeExactDomains
                                                               : PolicyCheckRequest::kModeSecureSuperdomains;
    PolicyCheckRequest* request =
        PolicyCheckRequest::create(this, context, nullptr, rootUrl, url, rootUrl, url, PolicyCheckRequest::flags(mode, false, false));
    request->beginProbe();
    request->retain();
    authorizeStreamRequest(request);
    request->endProbe();
    const int32_t result = request->probeResult();
    request->release();
    return result;
}

// The user's permission prompt for the domain's reads: true when it took
// the check, which it completes once the user answered. A player without
// one refuses the check.
bool CorePlayer::askUserPermission(SecurityDomainRecord* record, PolicyCheckRequest* request) { return false; }

} // namespace coreplayer
