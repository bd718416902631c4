#pragma once

// The security state the player's checks read: the security context of the
// code that runs now and the one the security scopes chose among the current
// and the previous one, the embedding's networking permission (0 "all", 1
// "internal", 2 "none") and allow-script-access setting (ScriptAccess in
// UrlAccessCodes.h), and the player's own refusal of older-engine movies,
// which the settings files' "DisableVM1Loading" overrides when given.
// The player's setters check the settings (setAllowNetworking,
// setAllowScriptAccess); the checks are in CorePlayerUrlAccess.cpp and
// CorePlayerNavigation.cpp.

#include <cstdint>

namespace coreplayer {

class SecurityContext;

struct PlayerSecurityState {
    SecurityContext* currentContext = nullptr;
    SecurityContext* activeContext = nullptr;
    int32_t allowNetworking = 0;
    int32_t allowScriptAccess = 0;
    bool disablesVm1Loading = false;
};

} // namespace coreplayer
