#pragma once

// The header block a request hands to its transfer: the content type on the
// first line, then one "name: value" line per header script may set. Script
// must not forge the headers the transfer or the browser answer for, nor
// split a line with control characters.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace coreplayer::api {

class RequestHeaderBlock {
public:
    // ArgumentError: "The HTTP request header %1 cannot be set via script."
    static constexpr int32_t kErrHeaderRefused = 2096;
    static constexpr const char* kDefaultContentType = "application/x-www-form-urlencoded";

    using NamePair = std::pair<std::string, std::string>;
    // Answers true for a name that must be refused; stands in for the
    // builder's own list of refused names.
    using HeaderFilter = std::function<bool(const std::string& name)>;

    struct Result {
        std::string block;
        int32_t errorId = 0;
        // The value or name the error names.
        std::string errorArgument;
        bool ok() const { return errorId == 0; }
    };

    // contentType may be null (the default stands); contentTypeGiven, when
    // given, tells whether a content type was set by argument or header.
    static Result build(const char* contentType, const std::vector<NamePair>& headers, const HeaderFilter* filter,
                        bool* contentTypeGiven);

    // Names the transfer, the proxies or the browser own (case ignored).
    static bool isReservedName(const std::string& name);
};

} // namespace coreplayer::api
