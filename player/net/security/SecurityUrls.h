#pragma once

// The URL tests the sandbox decides by: the security domain of a URL, its
// https-ness, and whether a URL is the settings manager's.

#include "player/core/util/ZephylString.h"

namespace coreplayer {

// The host a record or grant compares ("exact"), or the host without its
// first label when two dots remain beyond trailing ones; a URL of no network
// scheme is its own domain. Address literals are in their canonical form and
// are their own domain.
ZephylString urlSecurityDomain(const char* url, bool exact);

// Wrapper prefixes stripped; "https%3a" counts only behind "blob:".
bool isHttpsUrl(const char* url);

// The settings manager's address itself or a path below it, once ".."
// segments are removed, so that ".../manager/../x.swf" is not taken for it.
bool isSettingsManagerUrl(const char* url, const char* settingsManagerUrl);

} // namespace coreplayer
