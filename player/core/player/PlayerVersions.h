#pragma once

// The versions and limits the player's content runs under: the API version
// of code that names none of its own, the application descriptor's, the
// highest SWF version the application accepts, the older engine's call depth
// limit (a movie's ScriptLimits tag sets it), the descriptor's choice of the
// root movie's URL as the base of relative URLs, and System.useCodePage: text
// without a byte-order mark is read in the system code page instead of UTF-8.

#include <cstdint>

namespace coreplayer {

struct PlayerVersions {
    // The descriptor's default, until the runtime configures the application's.
    static constexpr int32_t kDefaultSwfVersionLimit = 38;

    int32_t apiVersion = 66;
    int32_t descriptorApiVersion = 0;
    int32_t swfVersionLimit = kDefaultSwfVersionLimit;
    uint16_t maxCallDepth = 256;
    bool resolveUrlsAgainstRootMovie = false;
    bool useCodePage = false;
};

} // namespace coreplayer
