#pragma once

// A refused access (CorePlayer::checkUrlAccess's codes 2 to 11) as the
// SecurityError script sees: its id and the texts its message names, made
// script strings at once, so that a native may let its own C++ values go
// before it raises (a raise leaves by a long jump past every destructor).

#include <cstdint>

namespace razuvez {
class String;
}

namespace coreplayer {

class PlayerVmCore;

struct SecurityRefusal {
    // 0 for codes 0 and 1 and any code of no refusal.
    int32_t errorId = 0;
    razuvez::String* texts[3] = {};

    // The texts by what the message names of the operation, the caller's
    // URL and the target's.
    static SecurityRefusal of(PlayerVmCore* core, int32_t verdict, const char* operation, const char* callerUrl,
                              const char* targetUrl);
};

} // namespace coreplayer
