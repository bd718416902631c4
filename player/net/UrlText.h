#pragma once

// The URL text functions the loaders, the policy files and the request
// checks share: turning paths into URLs, joining a relative reference to a
// base, canonical hosts, default ports, the loader's request text, the form
// two URLs compare in, and the native path of a file URL. None changes its
// input.

#include <cstdint>
#include <string>

#include "player/core/util/ZephylString.h"

namespace coreplayer {

class RuntimeHost;
class UrlResolution;

// A native path or a URL as a URL text: texts of a known scheme unchanged,
// a path without ':' behind "file://", anything else escaped behind
// "file:///" with ':' as '/'. utf8: multi-byte sequences are kept whole
// (else the system code page's two-byte characters are).
void pathToUrl(const char* text, ZephylString& out, bool utf8, bool keepQueryChars);

// The relative text joined to the base; the root (scheme and host) is never
// left. baseHasRoot false: the base is a bare path that keeps its last
// segment. A null relative text answers an empty one.
ZephylString resolveRelativeUrl(const char* base, const char* relative, bool baseHasRoot);

// For web, ftp and socket URLs whose host is an address literal: the host
// rewritten in its canonical form. False, url untouched, otherwise.
bool normalizeUrlHost(ZephylString& url);

// The length of the text's scheme with its ':' (a letter, then letters,
// digits, '+', '-' or '.'), or 0 when it has none.
int32_t urlSchemeLength(const char* text);

// Whether a ':' stands in the text with no '[' before the first one: a
// scheme rather than a bracketed address.
bool hasBareColon(const char* text);
// A host or address as the "http://" URL of it, address literals canonical;
// a text with a scheme is kept.
ZephylString hostToHttpUrl(const char* text);

// "http://" or "https://", host and path when the URL writes its scheme's
// default port; every other URL copied.
void stripDefaultPort(const UrlResolution& url, ZephylString& out);

// Trimmed of ASCII white space, inner spaces as "%20"; null for null.
ZephylString escapeSpaces(const char* url);

// "%2e" as '.', "%2f" as '/', other escapes kept.
void decodeDotAndSlash(const char* text, ZephylString& out);
bool hasNonAsciiBeforeQuery(const char* text);

// What two URLs are compared by: no query or fragment, the scheme prefix in
// lower case, backslashes as slashes after a scheme and each run of
// separators (escaped ones included) as its first.
void urlComparisonForm(const char* url, ZephylString& out);

// The native path of a file URL, or of an application URL through the
// runtime host; escapes decoded when asked, no trailing '/'. False, out
// cleared, for a URL with no path, one the host does not map, or a path
// that leaves its folder.
bool fileUrlToPath(RuntimeHost* host, const char* url, ZephylString* out, bool lowerCase, bool decode);

// A native path as a "file:" URL, every byte but the unreserved ones and
// '/' escaped.
std::string fileUrlOfPath(const std::string& path);

} // namespace coreplayer
