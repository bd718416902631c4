#pragma once

// Where the view's pointer goes besides the core's script dispatch: the
// older engine's mouse clip events and Mouse listeners, and what the button
// and focus tracker asks of the display hierarchy (hit tests, focus, the button state machine, the soft
// keyboard wishes of script objects). The older engine and the display
// hierarchy implement it; until a view has one, the pointer reaches none of
// them and finds nothing under it.

#include <cstdint>

#include "player/geom/SRect.h"

namespace coreplayer {

class SObject;

class PointerRoutes {
public:
    virtual ~PointerRoutes() = default;

    // The clip event of the mask to every clip; true when a handler ran.
    virtual bool broadcastClipEvent(uint32_t mask) = 0;
    // The method ("onMouseDown" and the like) of every Mouse listener; true
    // when one ran.
    virtual bool broadcastMouseListeners(const char* method) = 0;

    // The topmost interactive object under the view point; null when none.
    virtual SObject* hitTestInteractive(int32_t x, int32_t y) = 0;
    // The cancelable "mouseFocusChange" toward the object; true when a
    // listener prevented it.
    virtual bool dispatchMouseFocusChange(SObject* target) = 0;
    // The focus moves to the object (null: nowhere) by the mouse.
    virtual void setFocusByMouse(SObject* object) = 0;
    // One step of the button state machine for the object under the
    // pointer (null: none); true when a button changed state.
    virtual bool updateButtonState(SObject* object, bool buttonDown, int32_t kind) = 0;
    // What the pointer tracks: the script's object (newer content) or the
    // older engine's button; null when none.
    virtual SObject* trackedObject(bool scriptTracked) = 0;
    // Whether the movie the object came from runs current-engine script;
    // with no object, the root movie.
    virtual bool runsCurrentScript(SObject* object) = 0;
    // Whether the object has a movie of its own (a loaded one).
    virtual bool hasOwnMovie(SObject* object) = 0;
    // A sprite in button mode above the object.
    virtual bool hasButtonModeAncestor(SObject* object) = 0;
    // The object's script object asks for the soft keyboard.
    virtual bool needsSoftKeyboard(SObject* object) = 0;
    // The area of the object (pixels, its own space) the soft keyboard must
    // leave visible; empty when none.
    virtual SRECT softKeyboardInputArea(SObject* object) = 0;
    // The debugger may stop the player here.
    virtual void debuggerSafePoint() = 0;
};

} // namespace coreplayer
