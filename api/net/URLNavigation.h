#pragma once

// Script's navigation to a URL in the system's browser, and its sends whose
// answer nobody reads: the checks in the order content sees their errors,
// then the player's request record or a discarding load, queued at once or
// after a policy check when headers or a body need one.

#include <cstdint>
#include <string>
#include <vector>

#include "player/core/net/PolicyCheckRequest.h"

namespace coreplayer {
class CorePlayer;
class SecurityContext;
} // namespace coreplayer

namespace coreplayer::api {

class URLRequestState;

class URLNavigation {
public:
    static constexpr int32_t kErrNoContext = 2000;         // SecurityError
    static constexpr int32_t kErrNullParam = 2007;         // TypeError
    static constexpr int32_t kErrNavigateFailed = 2026;    // IOError
    static constexpr int32_t kErrDigestUnsupported = 2042; // IOError
    static constexpr int32_t kErrScriptingUrl = 2051;      // SecurityError
    static constexpr int32_t kErrNavigateWindow = 2137;    // SecurityError
    static constexpr int32_t kErrNetworkingMode = 2146;    // SecurityError
    static constexpr int32_t kErrAsfunction = 2157;        // SecurityError
    static constexpr int32_t kErrNotSimpleHeaders = 3769;  // SecurityError
    // The access code of a scheme the sandbox may not open.
    static constexpr int32_t kAccessSchemeRefused = 2;
    static constexpr const char* kOperation = "navigateToURL";
    static constexpr const char* kSendOperation = "sendToURL";

    // A refusal: an error id with its texts, or an access code of the URL
    // access rules for the toplevel's security-error mapping (with the
    // caller's URL and the target).
    struct Outcome {
        int32_t errorId = 0;
        int32_t accessCode = 0;
        std::vector<std::string> arguments;
        bool refused() const { return errorId != 0 || accessCode != 0; }
    };

    // What the navigation queued: the window and whether a policy check
    // holds the record.
    struct Queued {
        std::string url;
        std::string window;
        bool awaitsPolicyCheck = false;
    };

    static Outcome navigate(CorePlayer& player, SecurityContext* context, const URLRequestState* request,
                            const char* window, Queued* queued);
    // The request sent through a discarding load of the player's loader
    // host, queued on the player's URL streams; a refused policy check ends
    // it unstarted. Without a loader host nothing is sent. The window of
    // what queued is empty.
    static Outcome send(CorePlayer& player, SecurityContext* context, const URLRequestState* request, Queued* queued);

private:
    static Outcome refusal(int32_t errorId, std::vector<std::string> arguments);
    static Outcome accessRefusal(int32_t accessCode, const std::string& callerUrl, const std::string& url);
    // The request's headers as "name: value" lines; 3769 unless they are
    // simple. bodyNeedsCheck: a POST body the policy check must allow.
    static Outcome checkSimpleHeaders(const URLRequestState& request, std::string& lines, bool& bodyNeedsCheck);
    static PolicyCheckRequest* policyCheck(CorePlayer& player, SecurityContext* context, const std::string& url,
                                           bool bodyNeedsCheck, bool hasHeaders, PolicyCheckRequest::Completion done);
};

} // namespace coreplayer::api
