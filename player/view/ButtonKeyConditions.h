#pragma once

// The key-press conditions of a button's action records (DefineButton2):
// which actions a key runs.

#include <cstdint>
#include <span>

namespace coreplayer {

class ButtonKeyConditions {
public:
    // The actions of the first condition record whose 7-bit key code is the
    // code, from the byte after its flags to the end of the data; empty when
    // none matches. A code of 0 never matches, a record of size 0 is the
    // last, and a record that runs past the data ends the walk.
    static std::span<const uint8_t> actionsForKey(std::span<const uint8_t> actionData, int32_t keyCode);
};

} // namespace coreplayer
