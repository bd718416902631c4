#pragma once

// Where a window's pointer and keys go: the stage view, as touches in view
// points and keys as the key records' codes (a special key's number, or a
// character).

#include <cstddef>
#include <cstdint>

#include "host/uikit/UITouch.h"

namespace host {

class WindowInput {
public:
    // touchesOnView: how many touches are down on the window with these.
    virtual void touchesBegan(const UITouchList& touches, size_t touchesOnView) = 0;
    virtual void touchesMoved(const UITouchList& touches) = 0;
    virtual void touchesEnded(const UITouchList& touches) = 0;
    virtual void touchesCancelled(const UITouchList& touches) = 0;
    // special: code is a special key's number, else a character's.
    virtual void keyDown(uint32_t code, bool special) = 0;
    virtual void keyUp(uint32_t code, bool special) = 0;
    // A character typed.
    virtual void keyPress(uint32_t character) = 0;

protected:
    ~WindowInput() = default;
};

} // namespace host
