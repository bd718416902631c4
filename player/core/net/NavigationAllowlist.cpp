/*
 * Picks a null-terminated list of URL prefixes by sandbox type and by whether the user acted, and
 * admits the URL if one prefix matches its start.
 */
#include "player/core/net/NavigationAllowlist.h"

#include <strings.h>

#include <cstring>

namespace coreplayer {

namespace {

constexpr const char* kEverything[] = {"*", nullptr};
constexpr const char* kNothing[] = {nullptr};
constexpr const char* kRemote[] = {"http:/", "https:/", "mailto:", nullptr};
constexpr const char* kLocalWithFile[] = {"file:/", "mailto:", nullptr};
constexpr const char* kLocalWithNetwork[] = {"http:/", "https:/", "file:", "mailto:", nullptr};
constexpr const char* kLocalTrusted[] = {"http:/", "https:/", "file:/", "mailto:", nullptr};
// By sandbox type. Without the user's action only the runtime's own
// content navigates.
constexpr const char* const* kUserInitiated[] = {kRemote, kLocalWithFile, kLocalWithNetwork, kLocalTrusted, kEverything, kEverything};
constexpr const char* const* kAutomatic[] = {kNothing, kNothing, kNothing, kNothing, kEverything, kEverything};

} // namespace

bool navigationListAllows(int32_t sandboxType, bool userInitiated, const char* resolvedUrl)
{
    // The bound 5 is the last index of both tables, so a new sandbox type needs an entry in each
    // and a new bound here.
    if (!resolvedUrl || sandboxType < 0 || sandboxType > 5)
        return false;
    while (*resolvedUrl == ' ' || *resolvedUrl == '\t')
        ++resolvedUrl;
    for (const char* const* prefix = (userInitiated ? kUserInitiated : kAutomatic)[sandboxType]; *prefix; ++prefix) {
        if (std::strcmp(*prefix, "*") == 0 || ::strncasecmp(resolvedUrl, *prefix, std::strlen(*prefix)) == 0)
            return true;
    }
    return false;
}

} // namespace coreplayer
