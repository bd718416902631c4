#pragma once

// The security context of content a load brings in: its own domain's, one
// named inside the Loader's domain, or one made at run time under the
// Loader's, as the Loader's load context asks. Images and sounds take theirs
// as soon as their kind is known, movies once their first tag is examined.

#include <cstdint>

namespace coreplayer {

class SecurityContext;
class SecurityContextTable;
class UrlResolution;

struct LoadedContent {
    enum SecurityDomainMode : int32_t {
        kOwnDomain = 0,
        // Into the Loader's security domain.
        kLoaderDomain = 1,
        // Content the Loader made at run time (bytes it was given).
        kDynamicContent = 2,
    };

    const UrlResolution& url;
    int32_t swfVersion;
    bool scriptVersion3;
    // A movie's FileAttributes ask for network access; images ask nothing.
    bool asksNetworkAccess;
    int32_t securityDomainMode;
    // Null for a load without a script Loader, which always gets its own domain.
    SecurityContext* loaderContext;
};

class LoadedContentContext {
public:
    // What the table is asked to classify a local URL as: with network
    // access, or with local files.
    static int32_t localKind(const UrlResolution& url, bool asksNetworkAccess);
    // Null when the table refuses the content (a script kind or local kind
    // other than its URL's context has) or when a name inside the Loader's
    // domain cannot be made for it.
    static SecurityContext* choose(SecurityContextTable& table, const LoadedContent& content);
    // Content of another domain than its Loader's (effective records
    // compared) gets a script domain of its own.
    static bool needsOwnApplicationDomain(const SecurityContext* content, const SecurityContext* loaderContext);
};

} // namespace coreplayer
