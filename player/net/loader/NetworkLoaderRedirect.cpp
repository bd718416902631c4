/*
 * Answers the stream's question whether a redirected load may go on, and updates the load's target
 * on the way. redirect() runs the common tests, then splits by the request's purpose: movie loads
 * are judged at once by sandbox and domain, data loads go on while a policy check runs. That check
 * answers through redirectPolicyDone, which finds the loader again by stream id and releases the
 * held data or fails the load. These steps share the target, the stream's security record and the
 * host, and the target's old URL has to be read before it is replaced.
 */
#include <cstring>
#include <string>

#include "player/core/net/PolicyCheckRequest.h"
#include "player/core/net/UrlSchemeRules.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/core/util/CStrings.h"
#include "player/net/UrlText.h"
#include "player/net/loader/LoadTarget.h"
#include "player/net/loader/LoaderHost.h"
#include "player/net/loader/NetworkLoader.h"
#include "player/net/security/SecurityContext.h"
#include "player/net/security/SecurityDomainRecord.h"
#include "player/net/security/SecurityUrls.h"

namespace coreplayer {

namespace {

// Console message of a remote movie redirected to a local file.
constexpr int32_t kLocalInboundMessage = 51;
// What a script-side loader hears when the new domain refused its data.
constexpr const char* kRedirectRefusedText = "Error #2048";

bool isLocalOrApplicationUrl(const UrlResolution& url)
{
    return url.kind() == kUrlLocal || url.kind() == kUrlApp || url.kind() == kUrlAppStorage;
}

// The text after "mhtml:" up to its first '!'; false when the URL is no mhtml URL.
bool mhtmlInnerUrl(const char* url, std::string& out)
{
    // For "mhtml:page.mht!part" out becomes "page.mht"; without a '!' the whole rest is taken. out
    // is left untouched when the prefix is missing.
    const char* inner = skipSpacesThenStartsWithNoCase(url, "mhtml:");
    if (!inner)
        return false;
    const char* bang = std::strchr(inner, '!');
    out.assign(inner, bang ? size_t(bang - inner) : std::strlen(inner));
    return true;
}

// The new URL with the query of the current one, which a followed redirect keeps.
std::string withQueryOf(const char* newUrl, const char* currentUrl)
{
    // With "new.swf?b=2" and "old.swf?a=1" the result is "new.swf?a=1": the new URL's own query is
    // cut off first. If the current URL has no query, the new one is returned unchanged, its own
    // query included.
    const char* query = std::strchr(currentUrl, '?');
    if (!query)
        return newUrl;
    const char* ownQuery = std::strchr(newUrl, '?');
    std::string joined(newUrl, ownQuery ? size_t(ownQuery - newUrl) : std::strlen(newUrl));
    return joined + query;
}

std::string withoutDefaultPort(const UrlResolution& url)
{
    ZephylString text;
    stripDefaultPort(url, text);
    return text.text() ? text.text() : "";
}

// The folder of a URL: its text up to and with the last '/' before a query.
std::string folderOf(const char* url)
{
    // Cutting at the query first keeps a slash inside it from being taken for a folder's:
    // "dir/main.swf?p=a/b" gives "dir/". Text without a slash gives an empty folder.
    const char* end = url + std::strcspn(url, "?#");
    const char* slash = end;
    while (slash > url && slash[-1] != '/')
        --slash;
    return std::string(url, size_t(slash - url));
}

} // namespace

bool NetworkLoader::redirect(const char* newUrl)
{
    // True is no consent here: the platform stream tests closed() itself after asking and then
    // starts nothing.
    if (closedStream())
        return true;
    UrlStreamSecurity* security = m_stream->security();
    const int32_t purpose = security ? security->purpose() : 0;
    if (redirectRefused(newUrl))
        return false;
    createTarget();
    // A loader whose createTarget makes nothing, as for the update check, has no movie record to
    // judge or change, so its redirect goes on after the script-like URL test alone.
    if (!m_target)
        return true;
    // Both values depend on the target's present URL, the first to tell later whether the address
    // changed, the second for its query, so they are taken before setCurrentUrl overwrites it.
    const UrlResolution previous = m_target->currentUrl();
    const std::string effective = effectiveRedirectUrl(newUrl);
    if (urlHasDotDotSegment(effective.c_str(), true)) {
        m_host.traceRefusal(0, effective.c_str(), nullptr);
        return false;
    }
    m_target->setCurrentUrl(UrlResolution::fromString(effective.c_str(), &m_stream->finalUrl(), true));
    if (!security)
        return true;
    // The tests below judge the URL of the redirect itself. The effective one may be the caller's
    // override or carry the older query, and is what the target records.
    const UrlResolution next = UrlResolution::fromString(newUrl, &m_stream->finalUrl(), true);
    if (isLocalOrApplicationUrl(next) && m_host.localFileReadDisabled(security->context()))
        return false;
    if (purpose == UrlStreamSecurity::kMovieLoad || purpose == UrlStreamSecurity::kClipLoaderLoad)
        return followMovieRedirect(previous, next);
    if (security->isDataLoad())
        return holdForPolicyCheck(next);
    return true;
}

std::string NetworkLoader::effectiveRedirectUrl(const char* newUrl) const
{
    // An override given with the request wins over whatever the redirect says; the target's
    // current URL matters just for the last case.
    if (m_hasOverrideUrl)
        return m_overrideUrl;
    std::string inner;
    if (mhtmlInnerUrl(newUrl, inner))
        return inner;
    return withQueryOf(newUrl, m_target->currentUrl().url().text());
}

// A movie may not reach local files from the web, nor the main movie's
// own folder from another domain.
bool NetworkLoader::followMovieRedirect(const UrlResolution& previous, const UrlResolution& next)
{
    SecurityContext* context = requestingContext();
    if (refusesLocalRedirect(*context, next))
        return false;
    // The folder test has to come first: it is false without a main URL, and sharesMainMovieDomain
    // relies on there being one.
    if (reachesMainMovieFolder(next) && !sharesMainMovieDomain(*context))
        return false;
    m_target->adoptSecurityDomain(*context);
    // Default ports are stripped on both sides, so a redirect that merely adds or drops one is not
    // marked as a change of address.
    m_target->markRedirected(withoutDefaultPort(previous) != withoutDefaultPort(next));
    return true;
}

bool NetworkLoader::refusesLocalRedirect(const SecurityContext& context, const UrlResolution& next)
{
    if (next.kind() != kUrlLocal || !refusesLocalInbound(context))
        return false;
    m_host.traceRefusal(kLocalInboundMessage, context.url().url().text(), next.url().text());
    return true;
}

bool NetworkLoader::refusesLocalInbound(const SecurityContext& context) const
{
    const int32_t sandbox = context.sandboxType();
    if (sandbox == kSandboxRuntime || sandbox == kSandboxApplication)
        return false;
    // A refusal needs all three together: a remote sandbox, a domain not marked trusted and a host
    // that enforces local security.
    return sandbox == kSandboxRemote && !context.isTrustedDomain() && m_host.enforcesLocalSecurity();
}

bool NetworkLoader::reachesMainMovieFolder(const UrlResolution& next) const
{
    const UrlResolution* mainUrl = m_host.mainUrl();
    if (!mainUrl || next.kind() != kUrlHttp)
        return false;
    const ZephylString mainDomain = urlSecurityDomain(mainUrl->url().text(), true);
    const ZephylString nextDomain = urlSecurityDomain(next.url().text(), true);
    // Paths count only within one domain. With the main movie at "dir/main.swf", "dir/sub/a.swf"
    // is inside its folder and "other/a.swf" is not; case is ignored.
    if (!equalsNoCase(mainDomain.text(), nextDomain.text()))
        return false;
    return startsWithNoCase(next.url().text(), folderOf(mainUrl->url().text()).c_str()) != nullptr;
}

bool NetworkLoader::sharesMainMovieDomain(const SecurityContext& context) const
{
    const ZephylString own = urlSecurityDomain(context.url().url().text(), true);
    const ZephylString main = urlSecurityDomain(m_host.mainUrl()->url().text(), true);
    // An empty domain shares nothing; without the length test two URLs that yield no domain could
    // pass for the same one.
    return own.length() > 0 && equalsNoCase(own.text(), main.text());
}

// Script-like URLs run code: content and data loads never go there.
bool NetworkLoader::redirectRefused(const char* newUrl) const
{
    UrlStreamSecurity* security = m_stream->security();
    if (!security)
        return false;
    const int32_t purpose = security->purpose();
    return (purpose == UrlStreamSecurity::kMovieLoad || purpose == UrlStreamSecurity::kObjectDataLoad) &&
           isScriptLikeUrl(newUrl);
}

// Data from the new domain needs its policy file: the transfer goes on
// while the target holds what it receives until the check answers.
bool NetworkLoader::holdForPolicyCheck(const UrlResolution& next)
{
    UrlStreamSecurity* security = m_stream->security();
    SecurityContext* context = security->context();
    // The target is put on hold before the check is handed over, so the answer finds it already
    // holding.
    m_target->holdForPurpose(security->purpose());
    CorePlayer& player = m_host.player();
    const char* requester = context ? context->url().url().text() : "";
    const char* root = context ? context->rootUrlRecord().url().text() : "";
    const int32_t mode = context && context->usesExactDomain() ? PolicyCheckRequest::kModeExactDomains
                                                               : PolicyCheckRequest::kModeSuperdomains;
    PolicyCheckRequest* check =
        PolicyCheckRequest::create(&player, context, &NetworkLoader::redirectPolicyDone, requester, next.url().text(),
                                   root, next.url().text(), PolicyCheckRequest::flags(mode, true, false));
    check->setQuiet(true);
    check->setId(int32_t(m_stream->id()));
    player.authorizeStreamRequest(check);
    return !closedStream();
}

// The loader may have gone meanwhile: it is found again by its stream.
void NetworkLoader::redirectPolicyDone(PolicyCheckRequest& check, bool allowed)
{
    PlayerAsyncTaskList& tasks = check.player()->globals()->asyncTasks();
    // The id travelled through a signed field. Going back through uint32_t keeps one above
    // INT32_MAX from being sign-extended into the 64-bit parameter and missing its stream.
    NetworkLoader* loader = findOpenStream(&tasks, uint32_t(check.id()), false);
    LoadTarget* target = loader ? loader->target() : nullptr;
    if (!target)
        return;
    if (allowed) {
        target->resumeHeld();
        return;
    }
    // The refusal is reported before fail ends the load, so the receiver hears the reason ahead of
    // the failure.
    loader->deliverProhibited(kRedirectRefusedText, const_cast<SecurityContext*>(check.context()));
    loader->fail();
}

} // namespace coreplayer
