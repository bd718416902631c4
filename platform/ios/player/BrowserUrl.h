#pragma once

// The text a script's request hands the system's browser. Content that may
// be of SWF 15 or later keeps a well-formed URL as it wrote it; older
// content, and a URL the system would not take, is percent-encoded for the
// characters a URL's fragment may hold, so that spaces and non-ASCII text
// still open.

#include <cstdint>
#include <string>
#include <string_view>

namespace vyr {

class BrowserUrl {
public:
    static constexpr int32_t kVerbatimSwfVersion = 15;

    // From the URL's first character that is not a blank, with the
    // request's variables (null for none) after a "?" unless the URL
    // already ends with them.
    static std::string text(const char* url, const char* data, int32_t swfVersionLimit);

    // Only URL characters, and every "%" followed by two hex digits.
    static bool isWellFormed(std::string_view text);
    // Every byte outside letters, digits and -._~!$&'()*+,;=:@/? as "%XX".
    static std::string encodeForFragment(std::string_view text);
};

} // namespace vyr
