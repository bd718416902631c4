#pragma once

#include <cstdint>

namespace coreplayer {

class SecurityContext;

// A key as the platform's key sources hand it to the player's view: a
// character, or a special key's number, with its state bits. The player
// keeps the last one as its key state.
struct ZephylKey {
    enum Flag : uint8_t {
        kSpecial = 0,
        kShift = 1,
        kSecondModifier = 4,
        kKeypad = 5,
        kDown = 7,
    };
    static constexpr int32_t kNotComputed = -1;

    // No key: what the player's key state holds before the first one.
    ZephylKey() = default;
    // Flags 0 to 5, then 6 and 7 with the modifier word, as the key sources
    // report them.
    ZephylKey(uint32_t code, bool flag0, bool flag1, bool flag2, bool flag3, bool flag4, bool flag5, bool flag6,
              bool flag7, uint32_t modifiers);

    bool flag(Flag which) const { return flags[which]; }

    uint32_t code = 0;
    // The script key code, kept once known.
    int32_t keyCode = kNotComputed;
    bool flags[8] = {};
    uint32_t modifiers = 0;
    // The content that had the keyboard focus when the key arrived; none
    // until the view records it.
    SecurityContext* securityContext = nullptr;
};

// The script key code of the key typing the record's character on a US
// keyboard, or of its special key; -1 for a special key the script does not
// know, asked again at the next call.
int32_t keyEventToKeyCode(ZephylKey& key);

} // namespace coreplayer
