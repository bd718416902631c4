#pragma once

// The codes of the player's URL access rules (CorePlayer::checkUrlAccess):
// what a check answers, what a request is for, and the console messages
// of refusals. The player brings them into its own scope, so callers
// write CorePlayer::kUrlAccessAllowed.

#include <cstdint>

namespace coreplayer::urlAccess {

// What checkUrlAccess answers: 1 allows, every other code refuses.
enum UrlAccessCode : int32_t {
    kUrlAccessRefused = 0,
    kUrlAccessAllowed = 1,
    kUrlAccessLocalFileRefused = 5,
    kUrlAccessNetworkRefused = 6,
    kUrlAccessMalformedScheme = 7,
    kUrlAccessNetworkingOff = 8,
    kUrlAccessBlockedPort = 9,
    kUrlAccessScriptLike = 10,
    kUrlAccessTrustRequired = 11,
};

// What a request is for, as checkUrlAccess's callers give it.
enum UrlAccessType : int32_t {
    kAccessData = 1,
    kAccessMovie = 2,
    kAccessSound = 3,
    kAccessNavigation = 5,
};

// Console messages of refusals.
enum SandboxMessage : int32_t {
    kMessageSandbox = 2,
    kMessageNotPermitted = 3,
    kMessageLocalOutbound = 50,
    kMessageLocalInbound = 51,
    kMessageQuestionableScripting = 95,
};

// The embedding's allow-script-access setting.
enum ScriptAccess : int32_t {
    kScriptAccessUnset = 0,
    kScriptAccessAlways = 1,
    kScriptAccessNever = 2,
    kScriptAccessSameDomain = 3,
};

// What content asks of the host page: to open a script-like URL, or to
// navigate the player's own window.
enum ScriptingMode : int32_t {
    kScriptingScriptUrl = 0,
    kScriptingOwnWindow = 1,
};

} // namespace coreplayer::urlAccess
