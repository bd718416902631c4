/*
 * Picks the security context for loaded content. choose() tests the dynamic case first, since that
 * context hangs under the Loader and needs no lookup by URL; otherwise it asks the table for the
 * URL's own context and falls back to an import context when the Loader's domain was asked for.
 */
#include "player/net/security/LoadedContentContext.h"

#include "player/net/UrlResolution.h"
#include "player/net/security/SecurityContext.h"
#include "player/net/security/SecurityContextTable.h"

namespace coreplayer {

int32_t LoadedContentContext::localKind(const UrlResolution& url, bool asksNetworkAccess)
{
    return url.kind() == kUrlLocal && asksNetworkAccess ? SecurityContextTable::kLocalWithNetwork
                                                        : SecurityContextTable::kLocalWithFile;
}

SecurityContext* LoadedContentContext::choose(SecurityContextTable& table, const LoadedContent& content)
{
    SecurityContext* loader = content.loaderContext;
    if (loader && content.securityDomainMode == LoadedContent::kDynamicContent)
        return table.dynamicContext(loader, false, content.scriptVersion3);
    SecurityContext* own = table.contextForMovie(content.url, content.swfVersion, content.scriptVersion3,
                                                 localKind(content.url, content.asksNetworkAccess), false);
    if (!loader || content.securityDomainMode != LoadedContent::kLoaderDomain)
        return own;
    // The same exact record means the content already sits in the Loader's domain, so its own
    // context serves. A null own does not end the call here: the import is still tried.
    if (own && own->exactRecord() == loader->exactRecord())
        return own;
    return table.importContext(loader, content.url, false);
}

bool LoadedContentContext::needsOwnApplicationDomain(const SecurityContext* content, const SecurityContext* loaderContext)
{
    return content && loaderContext && content->effectiveRecord() != loaderContext->effectiveRecord();
}

} // namespace coreplayer
