#pragma once

// The display list's tab and arrow focus moves, which the view's focus keys
// ask for: the display hierarchy implements them.

#include "player/geom/SRect.h"

namespace coreplayer {

class SObject;

class FocusMoves {
public:
    // The arrows' directions.
    enum Direction : int32_t { kUp = 0, kDown = 1, kRight = 2, kLeft = 3 };

    virtual ~FocusMoves() = default;
    // The tab focus object and its rectangle become where a later Tab
    // starts when no object has the tab focus.
    virtual void rememberTabFocus() = 0;
    virtual void moveTabFocus(bool backward) = 0;
    virtual void moveInDirection(Direction direction) = 0;
    // The tab focus object acts as if clicked: a button or an object that
    // wants mouse events is pressed and released, and hears "click".
    virtual void activateTabFocus() = 0;
    virtual bool canTakeTabFocus(SObject* object) = 0;
    // Whether script handles the focus rectangle itself.
    virtual bool hasFocusRectHandler() = 0;
};

} // namespace coreplayer
