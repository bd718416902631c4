#pragma once

// The server string: the player's capability record as one query text,
// each flag a "t" or "f", the version with its blanks and commas escaped,
// and the platform's own fields (keys as they are, blanks in the values
// as "%20") directly after the version.

#include <string>

namespace coreplayer {

class PlayerCapabilities;

class ServerString {
public:
    // "t" for any value that is not zero.
    static const char* flagText(unsigned char value) { return value ? "t" : "f"; }
    // Blanks as "%20" and, when asked, commas as "%2C".
    static std::string escaped(const std::string& text, bool commas);
    static std::string format(const PlayerCapabilities& record, const std::string& platformPart);
};

} // namespace coreplayer
