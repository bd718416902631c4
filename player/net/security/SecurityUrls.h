#pragma once

// The URL tests the sandbox decides by: the security domain of a URL, its
// https-ness, and whether a URL is the settings manager's.

#include "player/core/util/ZephylString.h"

namespace coreplayer {

class UrlResolution;

// The host a record or grant compares ("exact"), or the host without its
// first label when two dots remain beyond trailing ones; a URL of no network
// scheme is its own domain, except a network path, whose host is its
// domain. Address literals are in their canonical form and are their own
// domain.
ZephylString urlSecurityDomain(const char* url, bool exact);

// "http://", "https://", "ftp://" or "rtmp://" after leading blanks.
bool isNetworkUrl(const char* url);
// The two domains compared without case.
bool sameSecurityDomain(const char* first, const char* second, bool exact);
// A text of a network scheme compared as a URL; of another, only a network
// path is compared; anything else is in no domain of the other.
bool sameSecurityDomainForUrl(const char* text, const UrlResolution& other, bool exact);

// Wrapper prefixes stripped; "https%3a" counts only behind "blob:".
bool isHttpsUrl(const char* url);

// The settings manager's address itself or a path below it, once ".."
// segments are removed, so that ".../manager/../x.swf" is not taken for it.
bool isSettingsManagerUrl(const char* url, const char* settingsManagerUrl);

} // namespace coreplayer
