#pragma once

// The tables a locale name is completed from: the script and region most
// likely for a language, and the few language and region (or script)
// pairs whose script (or region) differs from the language's own.

#include <string_view>

namespace coreplayer::globalization {

struct LikelySubtags {
    std::string_view language;
    std::string_view script;
    std::string_view region;
};

class LikelySubtagsTable {
public:
    // Null when the language has no row.
    static const LikelySubtags* forLanguage(std::string_view language);
    // The script of a language written in a region; empty when the pair has no row.
    static std::string_view scriptForRegion(std::string_view language, std::string_view region);
    // The region of a language written in a script; empty when the pair has no row.
    static std::string_view regionForScript(std::string_view language, std::string_view script);
    // The platform's name of a calendar named by script; empty when the name has none.
    static std::string_view platformCalendarName(std::string_view calendar);
};

} // namespace coreplayer::globalization
