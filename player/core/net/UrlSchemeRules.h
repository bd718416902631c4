#pragma once

// The tests of a URL's text that the access rules apply before a URL is
// resolved: schemes that run script, schemes local content may not name,
// malformed schemes, ports no load may reach, and the browser's own forms.

#include <cstdint>

namespace coreplayer {

// A scheme name (wrapper schemes stripped, letters and digits kept) that
// ends in "script" or begins with "data" or "vxcommand".
bool isScriptLikeUrl(const char* url);
// Empty, "_self", "_parent" or "_top".
bool isSameWindowTarget(const char* window);
// "Print:" or "PrintAsBitmap:" after leading blanks.
bool isPrintUrl(const char* url);
// A ':' in the scheme part after a character no scheme holds, unless the
// URL begins with the name of a mounted volume.
bool hasMalformedScheme(const char* url);
// The schemes of other protocols that local content may not name.
bool hasBlockedScheme(const char* url);
// The well-known ports of other protocols; ftp keeps its own two.
bool isBlockedPort(int32_t port, bool ftp);
// The path (before '#' or '?') ends in ".url", case ignored: a shortcut
// the system would follow.
bool isUrlShortcutPath(const char* url);

} // namespace coreplayer
