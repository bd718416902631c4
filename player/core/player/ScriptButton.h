#pragma once

// A script button as the player's button logic reaches it: the display
// objects of its four states, and the swap of the shown one when the
// button's state changes.

#include <cstdint>

namespace coreplayer {

class SObject;

class ScriptButton {
public:
    // Up, over, down and hit test, as the tag host numbers them.
    static constexpr int32_t kStateCount = 4;

    // The node of the state's object; null when the state has no object or
    // its object no node.
    virtual SObject* stateNode(int32_t index) const = 0;
    // The button's children give way to the object of the state (1 up, 2
    // over, 3 down, 4 over while held outside); a container shown restarts
    // its movie clips.
    virtual void showState(int32_t state) = 0;

protected:
    ~ScriptButton() = default;
};

} // namespace coreplayer
