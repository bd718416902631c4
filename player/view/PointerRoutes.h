#pragma once

// Where the view's pointer goes besides the core's script dispatch: the
// older engine's mouse clip events and Mouse listeners, the text fields that
// follow the pointer, and the button and focus tracker of the display list.
// The older engine and the display hierarchy implement it; until a view has
// one, the pointer reaches none of them.

#include <cstdint>

namespace coreplayer {

class PointerRoutes {
public:
    virtual ~PointerRoutes() = default;

    // The clip event of the mask to every clip; true when a handler ran.
    virtual bool broadcastClipEvent(uint32_t mask) = 0;
    // The method ("onMouseDown" and the like) of every Mouse listener; true
    // when one ran.
    virtual bool broadcastMouseListeners(const char* method) = 0;
    // The text fields that follow the pointer (selection, links) get it.
    virtual void trackTextFieldPointer(int32_t x, int32_t y) = 0;
    // The buttons and the tab focus under the point follow the button's
    // state; true when anything changed. A press whose focus change script
    // prevented changes nothing.
    virtual bool trackButtons(int32_t x, int32_t y, bool buttonDown, int32_t clickCount) = 0;
};

} // namespace coreplayer
