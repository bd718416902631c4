#pragma once

// What the player remembers of the pointer and the keys between the view's
// input events: a press and its release, the viewport pan, the soft keyboard
// and the key handlers' hand-offs. The view reads and writes it; the
// player keeps it so that every view of the player shares it.

#include <cstdint>

#include "player/core/player/DisplayNodeRef.h"
#include "player/core/util/PlatformTimer.h"

namespace coreplayer {

struct ViewInputState {
    // The mouse button as the older engine's content reads it: pressed
    // outside the stage of old content.
    static constexpr int32_t kPressedOutside = -1;
    // A key handler already used the key: the focus keys take it as handled.
    static constexpr uint32_t kKeyEventUsed = 2;

    // Nothing reaches the player from the user while set.
    bool inputBlocked = false;
    // A press was seen and its release is due.
    bool mouseDownSeen = false;
    bool buttonDown = false;
    // A press over nothing tracked while a viewport exists: the moves pan
    // it until the release.
    bool panArmed = false;
    int32_t panStartX = 0;
    int32_t panStartY = 0;
    bool softKeyboardRaised = false;
    // Set at the end of every press, cleared by its release.
    bool pointerHeld = false;
    // 1 pressed, 0 released, kPressedOutside.
    int32_t mouseButtonState = 0;
    // While the key clip events run.
    bool inKeyClipEvent = false;
    uint32_t keyEventFlags = 0;
    // How long (ms) script may read the clipboard once a paste command is
    // dispatched.
    static constexpr int64_t kPasteWindowMs = 15000;

    // The view opens the window around a paste command's dispatch and the
    // clipboard judges it, both on the player's timer.
    void openPasteWindow() { pasteDeadline = int64_t(platformMonotonicMs()) + kPasteWindowMs; }
    void closePasteWindow() { pasteDeadline = -1; }
    bool pasteWindowOpen() const { return pasteDeadline >= 0 && int64_t(platformMonotonicMs()) < pasteDeadline; }

    // While a paste command is dispatched, the time (ms) until which script
    // may read the clipboard; -1 otherwise.
    int64_t pasteDeadline = -1;
    // While script's full-screen request is served, the switch it asked
    // for is pending; a switch the view makes meanwhile settles it.
    bool fullScreenRequestActive = false;
    bool fullScreenPending = false;
    // A cursor kind the content asked for, whatever lies under the
    // pointer; 0 leaves the cursor to the view.
    int32_t forcedCursorKind = 0;
    // The mouse may not lock while above 0.
    int32_t mouseLockForbidden = 0;
    // The last object the hand cursor was worked out for and its
    // "useHandCursor", read again only for another object.
    DisplayNodeRef handCursorObject;
    bool handCursorWanted = true;
};

} // namespace coreplayer
