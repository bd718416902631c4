#pragma once

// One URL as the player keeps it: the text, the parts the sandbox and the
// platform loader ask about, and its scheme class, worked out once when the
// text is set. A value type: streams and security contexts hold their own.

#include <cstdint>

#include "player/core/util/ZephylString.h"

namespace coreplayer {

class SecurityContext;

enum UrlKind : int32_t {
    kUrlHttp = 0,
    kUrlFtp = 1,
    kUrlLocal = 2,
    kUrlRtmp = 3,
    kUrlShare = 4,
    kUrlApp = 5,
    kUrlAppStorage = 6,
    kUrlAd = 7,
};

class UrlResolution {
public:
    UrlResolution();
    UrlResolution(const UrlResolution& other);
    UrlResolution& operator=(const UrlResolution& other) { return assign(other); }

    // The kind starts as the base's, so that a text of no scheme keeps it;
    // resolveRelative joins the text to the base's URL first.
    static UrlResolution fromString(const char* text, const UrlResolution* base, bool resolveRelative = false);
    void set(const char* text, const UrlResolution* base, bool resolveRelative = false);
    // A native path or a URL, as the movie and content locations come.
    void setFromPath(const char* text, bool utf8, bool keepQueryChars);
    void clear();
    UrlResolution& assign(const UrlResolution& other);

    const ZephylString& url() const { return m_url; }
    // The text after the scheme up to ':' or '/', user information included.
    const ZephylString& authority() const { return m_authority; }
    // http, https and ftp only: the authority without user information.
    const ZephylString& host() const { return m_host; }
    const ZephylString& path() const { return m_path; }
    int32_t port() const { return m_port; }
    int32_t hostPort() const { return m_hostPort; }
    int32_t kind() const { return m_kind; }
    bool converted() const { return m_converted; }

    // What sandbox decisions compare: the host where one is meaningful.
    const ZephylString& domain() const;
    // The text the platform loader sends: trimmed, inner spaces as "%20".
    ZephylString requestUrlString() const;
    // Whether relative references keep a root: a host, or for local files a
    // "file://", drive or share prefix.
    bool hasRoot() const;
    // The domain the sandbox knows the URL's content by: "local" for files,
    // the host of web and ftp URLs, the whole text otherwise; exact, or the
    // registrable part unless the context's domain settings ask for exact
    // domains.
    void sandboxDomain(ZephylString& out, const SecurityContext* context, bool exact) const;
    // Web URLs only: out becomes the root of the origin ("scheme://host/").
    bool hasAuthority(ZephylString& out) const;
    // The URL, authority and path between the system code page and UTF-8,
    // as movies below SWF 6 and the others exchange URLs; mark records it.
    void convertToUtf8(bool mark);
    void convertToCodePage(bool mark);

private:
    void classify();
    void classifyFileUrl(const char* afterScheme);
    void takeFilePath(const char* source);
    void classifyHostUrl(const char* afterScheme, bool withUserInfo);
    void classifyApplicationUrl(const char* afterPrefix);
    void normalizeApplicationPath();
    void classifyUnknownUrl(const char* text);
    void classifyNetworkPath();
    void refuse();
    // The authority and, when written, its port; the path is what follows.
    void takeAuthority(const char* text);

    ZephylString m_url;
    ZephylString m_authority;
    ZephylString m_host;
    ZephylString m_path;
    int32_t m_port = 80;
    int32_t m_hostPort = 80;
    int32_t m_kind = kUrlLocal;
    bool m_converted = false;
};

// The text after the wrapper prefixes ("pcast:", "feed:", "jar:", "mhtml:",
// "blob:", in any order); sawBlob tells whether "blob:" was among them, which
// admits the escaped scheme colon "%3a".
const char* skipUrlWrapperPrefixes(const char* text, bool& sawBlob);

// The host up to '/', ':' or the end (a text beginning with '[' up to its
// ']'); port -1 when no ':' follows, 0 when no digits do. Answers the
// position after the port, or null for a '[' without ']'.
const char* splitHostPort(const char* text, ZephylString& hostOut, int32_t& portOut);
// The same after skipping user information ending in '@' before any '/',
// '#' and '?'.
const char* splitAuthority(const char* text, ZephylString& hostOut, int32_t& portOut);

// Whether a path segment is "..", a dot also written %2e, %u002e or %c0%ae
// and a separator also %2f or %5c. Strict: every such segment counts and '?'
// ends the scan. Loose: only one that would climb above the host counts.
bool urlHasDotDotSegment(const char* url, bool strict);

// The URL with each ".." path segment (dots also written %2e) removed with
// the segment before it, up to the query. False, out untouched, for a text
// without "://", more than 98 separators, or a ".." that would remove the
// authority.
bool removeDotDotSegments(const char* url, ZephylString& out);

} // namespace coreplayer
