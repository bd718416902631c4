#pragma once

// The header block a request hands to its transfer: the content type on the
// first line, then one "name: value" line per header script may set. Script
// must not forge the headers the transfer or the browser answer for, nor
// split a line with control characters.
//
// Two callers share it. A script URL request stops at the first refused
// header with error 2096 and sends names with '_' written as '-'. The older
// engine's LoadVars and XML objects drop refused headers silently and send
// names as the script spelled them ('_' reads as '-' for the checks only).

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace coreplayer {

class ScriptObject;

enum class RequestHeaderRefusals {
    // The first refused content type, name or value ends the build.
    kStop,
    // Refused pairs and content types are left out; the rest is built.
    kSkip,
};

struct RequestHeaderRules {
    RequestHeaderRefusals refusals = RequestHeaderRefusals::kStop;
    // Names go out with '_' as '-'; else as given.
    bool dashedNames = true;
};

class RequestHeaderBlock {
public:
    // ArgumentError: "The HTTP request header %1 cannot be set via script."
    static constexpr int32_t kErrHeaderRefused = 2096;
    static constexpr const char* kDefaultContentType = "application/x-www-form-urlencoded";

    using NamePair = std::pair<std::string, std::string>;
    // Answers true for a name that must be refused; stands in for the
    // builder's own list of refused names.
    using HeaderFilter = std::function<bool(const std::string& name)>;

    using Refusals = RequestHeaderRefusals;
    using Rules = RequestHeaderRules;

    struct Result {
        std::string block;
        int32_t errorId = 0;
        // The value or name the error names.
        std::string errorArgument;
        bool ok() const { return errorId == 0; }
    };

    // contentType may be null or empty (the default stands); contentTypeGiven,
    // when given, tells whether a content type was set by argument or header.
    static Result build(const char* contentType, const std::vector<NamePair>& headers, const HeaderFilter* filter,
                        bool* contentTypeGiven, Rules rules = {});

    // The older engine's "_customHeaders" array: elements alternate name and
    // value; a pair is kept only when both are present texts (UTF-8), and an
    // odd last element is ignored.
    static std::vector<NamePair> pairsOfArray(ScriptObject& array);

    // Names the transfer, the proxies or the browser own (case ignored).
    static bool isReservedName(const std::string& name);
};

} // namespace coreplayer
