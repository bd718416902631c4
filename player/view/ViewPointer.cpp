// The view's pointer: mouse moves, presses, releases and double clicks,
// touches and gestures, routed in a fixed order, and the mouse lock.

#include <algorithm>
#include <vector>

#include "player/core/player/CorePlayer.h"
#include "player/core/player/PointerInput.h"
#include "player/core/player/UserEventScope.h"
#include "player/display/DisplayList.h"
#include "player/display/RichEdit.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "player/display/SObjectAuxiliaryData.h"
#include "player/geom/Matrix.h"
#include "player/view/PointerRoutes.h"
#include "player/view/View.h"

namespace coreplayer {

namespace {

// The older engine's clip events of the mouse.
constexpr uint32_t kMouseMoveClipEvent = 8;
constexpr uint32_t kMouseDownClipEvent = 16;
constexpr uint32_t kMouseUpClipEvent = 32;

// A held move outside the content reaches clips from this version on; handleMouseMove compares it
// with swfVersion().
constexpr int32_t kFirstVersionFollowingHeldMoves = 6;

// All four edges count as inside, so with xmin 0 and xmax 800 an x of 800 still passes and 801
// does not.
bool inside(const SRECT& r, int32_t x, int32_t y) { return r.xmin <= x && x <= r.xmax && r.ymin <= y && y <= r.ymax; }

// Sets or clears the flag when the scope ends, on every path.
class FlagOnExit {
public:
    // Construction leaves the flag as it is; the value is written in the destructor. Code that
    // runs within the scope therefore still reads the old state.
    FlagOnExit(bool& flag, bool value) : m_flag(flag), m_value(value) {}
    ~FlagOnExit() { m_flag = m_value; }
    FlagOnExit(const FlagOnExit&) = delete;
    FlagOnExit& operator=(const FlagOnExit&) = delete;

private:
    bool& m_flag;
    bool m_value;
};

} // namespace

void View::removeEventListener(EventListener* listener)
{
    // Erases all entries equal to the pointer; a listener that was not registered changes nothing.
    std::erase(m_eventListeners, listener);
}

bool View::mouseSwallowed(bool (EventListener::*handler)(View&, int32_t, int32_t), int32_t x, int32_t y)
{
    // A listener may remove itself while it is asked.
    const std::vector<EventListener*> listeners = m_eventListeners;
    // The first listener that returns true ends the walk, so those after it in the list are not
    // asked. With no listeners the answer is false.
    return std::any_of(listeners.begin(), listeners.end(),
                       [&](EventListener* listener) { return (listener->*handler)(*this, x, y); });
}

bool View::playerRunning() const
{
    // Reads m_player without a null test, so callers must have tested it first. An open modal
    // counts as not running.
    return m_player->frameTimer().movieRunning && m_player->display().modalDepth == 0;
}

bool View::quitRequested() const
{
    // A missing player answers false here, which is why the handlers still test m_player on their
    // own.
    return m_player && m_player->checkQuitRequested();
}

bool View::isMouseLocked()
{
    // The permission is worked out anew on each query. When it has lapsed, for example after
    // leaving full screen, the query itself drops the lock and the player is told through
    // setMouseLock, so this is not a plain getter.
    if (mouseLockAllowed())
        return m_mouseLocked;
    setMouseLock(false);
    return false;
}

void View::setMouseLock(bool locked)
{
    // A request to lock is refused silently when locking is not allowed; a request to unlock goes
    // through regardless.
    const bool next = locked && mouseLockAllowed();
    const bool changed = next != m_mouseLocked;
    // Stored before the player is told, so a callback that asks isMouseLocked() sees the new
    // state. A nested setMouseLock(false) then finds nothing changed and does not notify again.
    m_mouseLocked = next;
    if (changed && m_player) {
        m_player->onMouseLockChanged(next);
        m_player->setCursor(cursorKind());
    }
}

bool View::mouseLockAllowed()
{
    return m_player && m_client->isFullScreen() && m_player->allowsFullScreenMouseLock()
        && !m_player->privacyForbidsMouseLock() && m_player->inputState().viewInput.mouseLockForbidden <= 0;
}

bool View::routeClipEvent(uint32_t mask)
{
    return m_pointerRoutes && m_pointerRoutes->broadcastClipEvent(mask);
}

bool View::routeMouseListeners(const char* method)
{
    return m_pointerRoutes && m_pointerRoutes->broadcastMouseListeners(method);
}

// The walk keeps its path on the heap: content nests sprites as deep as it
// likes, and the machine stack must not follow it.
void View::routeTextFieldPointer(int32_t x, int32_t y)
{
    SObject* root = m_displayList->rootNode();
    if (!root)
        return;
    // Callers have already tested m_player and m_displayList; neither is tested here.
    const bool buttonDown = m_player->inputState().viewInput.buttonDown;
    std::vector<SObject*> pending{root};
    while (!pending.empty()) {
        SObject* node = pending.back();
        pending.pop_back();
        // Children are pushed in sibling order and taken from the back, so the last sibling's
        // subtree is visited first. The whole tree is walked, not just what lies under the
        // pointer.
        for (SObject* child = node->firstChild(); child; child = child->nextSibling())
            pending.push_back(child);
        RichEdit* field = node->aux().textField;
        if (!field || !field->styleSheetObject())
            continue;
        // A fresh point for each field, because localToSurfacePixels converts it in place and the
        // next field must start again from the view's coordinates.
        SPOINT point{x, y};
        node->localToSurfacePixels(point);
        field->followPointerOverLinks(point.x, point.y, buttonDown);
    }
}

bool View::handleMouseMove(int32_t x, int32_t y, bool force, bool alternate)
{
    // Listeners are asked before any state is tested, so they hear of moves even while the player
    // is paused or input is blocked.
    if (mouseSwallowed(&EventListener::onMouseMove, x, y))
        return false;
    if (!m_player || !m_displayList || m_player->frameTimer().paused || m_player->inputState().viewInput.inputBlocked || quitRequested())
        return false;
    PointerInput& pointer = m_player->pointerInput();
    // A move to the position already recorded is dropped unless the caller forces it.
    if (!force && x == pointer.mouseX() && y == pointer.mouseY())
        return false;
    if (!playerRunning())
        return false;
    SRECT content;
    m_client->getContentPixelSize(content);
    const ViewInputState& input = m_player->inputState().viewInput;
    bool result = false;
    // With a button held, content of version 6 or later gets the event wherever the pointer is. At
    // x = -5, version 5 content gets nothing, while version 6 content gets it if mouseButtonState
    // is above 0.
    if (m_player->swfVersion() >= kFirstVersionFollowingHeldMoves && input.mouseButtonState > 0)
        result |= routeClipEvent(kMouseMoveClipEvent);
    else if (inside(content, x, y))
        result |= routeClipEvent(kMouseMoveClipEvent);
    // The results are joined with |=, which does not short-circuit: this route runs even when a
    // clip event was already handled.
    result |= routeMouseListeners("onMouseMove");
    routeTextFieldPointer(x, y);
    if (inside(content, x, y) && pointer.dragTarget()) {
        pointer.updateDrag(x, y);
        result = true;
    }
    const int32_t kind = alternate ? PointerInput::kDragMove : PointerInput::kMove;
    // The focused text field comes before panning and buttons. If it takes the move, both are
    // skipped, yet the pointer event is still dispatched to the display list.
    if (SObject* focus = aliveFocus()) {
        SPOINT point{x, y};
        focus->localToSurfacePixels(point);
        if (textFieldPointer(focus, point, input.pointerHeld, 0)) {
            pointer.dispatchMouseEvent(*m_displayList, kind, x, y, 0, nullptr);
            return true;
        }
    }
    // An armed pan replaces button tracking for as long as it lasts, so dragging the viewport does
    // not roll over buttons.
    if (input.panArmed) {
        panViewport(x, y);
        result = true;
    } else {
        result |= trackButtonsAt(x, y, input.buttonDown, 0);
    }
    result |= pointer.dispatchMouseEvent(*m_displayList, kind, x, y, 0, nullptr);
    return result;
}

bool View::handleMouseDown(int32_t x, int32_t y, int32_t clickCount)
{
    if (quitRequested() || mouseSwallowed(&EventListener::onMouseDown, x, y))
        return false;
    if (!m_player || !m_displayList || m_player->frameTimer().paused)
        return false;
    // Under the mouse lock a press has no position, and everything routed below sees 0, 0. The
    // listeners above have already been given the real coordinates.
    if (isMouseLocked())
        x = y = 0;
    ViewInputState& input = m_player->inputState().viewInput;
    // Takes effect on each return below, the blocked one included. While the press itself is being
    // routed, pointerHeld keeps its earlier value.
    const FlagOnExit pointerHeld(input.pointerHeld, true);
    if (input.inputBlocked)
        return false;
    // Recorded before the running test, so a press made while the movie is stopped or a modal is
    // open still pairs with its release in handleMouseUp.
    input.mouseDownSeen = true;
    input.buttonDown = true;
    if (!playerRunning())
        return false;
    bool result = routeClipEvent(kMouseDownClipEvent);
    result |= routeMouseListeners("onMouseDown");
    routeTextFieldPointer(x, y);
    result |= trackButtonsAt(x, y, true, clickCount);
    result |= m_player->pointerInput().dispatchMouseEvent(*m_displayList, PointerInput::kLeftDown, x, y, clickCount,
                                                          nullptr);
    // Comes last because arming depends on trackedObject(), which has to be read after
    // trackButtonsAt has dealt with this press.
    armViewportPan(x, y);
    return result;
}

bool View::focusBlocksPan() const
{
    const SObject* focus = aliveFocus();
    const RichEdit* field = focus ? focus->aux().textField : nullptr;
    // No focus, or a focus without a text field, does not block the pan.
    return field && field->retainsFocus();
}

void View::armViewportPan(int32_t x, int32_t y)
{
    // A pan starts when no object is tracked, the focused field does not hold on to its focus, and
    // the list has a viewport to move.
    if (trackedObject() || focusBlocksPan() || m_displayList->viewport().isEmpty())
        return;
    ViewInputState& input = m_player->inputState().viewInput;
    input.panStartX = x;
    input.panStartY = y;
    input.panArmed = true;
    // The capture taken here is given back by releasePointer() in handleMouseUp.
    m_client->capturePointer();
}

void View::panViewport(int32_t x, int32_t y)
{
    MATRIX toDevice;
    m_displayList->deviceMatrixFromStage(toDevice);
    // The shift is limited in device pixels, where the pointer moves, and the result is taken back
    // to stage units through the inverse matrix.
    MATRIX toStage;
    MATRIX::invert(toDevice, toStage, m_player);
    SRECT content;
    m_client->getContentPixelSize(content);
    const CorePlayer::StageRect& stageRect = m_player->stageRect();
    SRECT stage;
    MATRIX::transformRect(toDevice, SRECT{stageRect.xmin, stageRect.xmax, stageRect.ymin, stageRect.ymax}, stage);
    ViewInputState& input = m_player->inputState().viewInput;
    // The shift is limited to the part of the stage beyond the content area. With content 0 to 800
    // and a stage of -100 to 900, a drag from 400 to 250 asks for 150 and gets 100. A stage that
    // fits inside the content gives 0.
    const int32_t dx = std::max(std::min(input.panStartX - x, std::max(stage.xmax - content.xmax, 0)),
                                std::min(stage.xmin - content.xmin, 0));
    const int32_t dy = std::max(std::min(input.panStartY - y, std::max(stage.ymax - content.ymax, 0)),
                                std::min(stage.ymin - content.ymin, 0));
    SRECT shown = content;
    if (!shown.isEmpty())
        shown = SRECT{content.xmin + dx, content.xmax + dx, content.ymin + dy, content.ymax + dy};
    SRECT viewport;
    if (shown.isEmpty())
        viewport.setEmpty();
    else
        MATRIX::transformRect(toStage, shown, viewport);
    m_displayList->setViewport(viewport);
    m_displayList->applyViewResize(DisplayList::kResizeAndRender);
    // The start point follows the pointer, so each move pans by the distance since the last one
    // and not since the press.
    input.panStartX = x;
    input.panStartY = y;
}

bool View::handleMouseUp(int32_t x, int32_t y, int32_t clickCount)
{
    if (quitRequested())
        return false;
    // Done ahead of the returns below, so a swallowed or ignored release still lets go of the
    // capture.
    m_client->releasePointer();
    // A release is the user's own act: what it sets off acts for the user.
    const UserEventScope userEvent(m_player);
    if (mouseSwallowed(&EventListener::onMouseUp, x, y))
        return false;
    if (!m_player || !m_displayList || m_player->frameTimer().paused)
        return false;
    if (isMouseLocked())
        x = y = 0;
    ViewInputState& input = m_player->inputState().viewInput;
    // A release without a recorded press is ignored, for example when the press was blocked or
    // swallowed.
    if (!input.mouseDownSeen)
        return false;
    input.mouseDownSeen = false;
    input.buttonDown = false;
    if (!playerRunning())
        return false;
    const FlagOnExit pointerHeld(input.pointerHeld, false);
    bool result = routeClipEvent(kMouseUpClipEvent);
    result |= routeMouseListeners("onMouseUp");
    routeTextFieldPointer(x, y);
    PointerInput& pointer = m_player->pointerInput();
    if (pointer.dragTarget())
        pointer.updateDrag(x, y);
    // Taken before the release is dispatched, since handlers may change what lies under the
    // pointer; decideSoftKeyboard needs the object that was hit.
    SObject* hit = m_pointerRoutes ? m_pointerRoutes->hitTestInteractive(x, y) : nullptr;
    if (SObject* focus = aliveFocus()) {
        SPOINT point{x, y};
        focus->localToSurfacePixels(point);
        if (textFieldPointer(focus, point, false, clickCount)) {
            showTextFieldAboveKeyboard(focus);
            pointer.dispatchMouseEvent(*m_displayList, PointerInput::kLeftUp, x, y, clickCount, nullptr);
            return true;
        }
    }
    if (input.panArmed) {
        input.panArmed = false;
        // The single | is deliberate in effect: the dispatch must run even when result is already
        // true, which || would prevent.
        return result | pointer.dispatchMouseEvent(*m_displayList, PointerInput::kLeftUp, x, y, clickCount, nullptr);
    }
    result |= trackButtonsAt(x, y, false, clickCount);
    SObject* focusBefore = aliveFocus();
    result |= pointer.dispatchMouseEvent(*m_displayList, PointerInput::kLeftUp, x, y, clickCount, nullptr);
    // The dispatch may move the focus. The player says whether the focus after it or the one noted
    // before it decides about the keyboard.
    if (m_client->softKeyboardSupported())
        decideSoftKeyboard(m_player->focusAfterReleaseDispatch() ? aliveFocus() : focusBefore, hit);
    return result;
}

bool View::handleDoubleClick(int32_t x, int32_t y, int32_t clickCount)
{
    if (quitRequested())
        return false;
    m_client->releasePointer();
    if (!m_player || !m_displayList || m_player->frameTimer().paused)
        return false;
    ViewInputState& input = m_player->inputState().viewInput;
    const FlagOnExit pointerHeld(input.pointerHeld, false);
    if (!playerRunning())
        return false;
    routeTextFieldPointer(x, y);
    PointerInput& pointer = m_player->pointerInput();
    if (pointer.dragTarget())
        pointer.updateDrag(x, y);
    SObject* hit = m_pointerRoutes ? m_pointerRoutes->hitTestInteractive(x, y) : nullptr;
    SObject* focus = aliveFocus();
    RichEdit* field = focus ? focus->aux().textField : nullptr;
    // The field that handles the click is the focused one; the hit object merely has to be an
    // editable text of some kind, not that same field.
    if (field && hit && hit->kind() == SCharacter::kEditText) {
        SPOINT point{x, y};
        focus->localToSurfacePixels(point);
        if (field->handlePointer(point.x, point.y, RichEdit::kDoubleClick, clickCount)) {
            // The field receives higher click counts too, but the display list hears of the second
            // click alone: a count of 3 is handled by the field and not dispatched.
            if (clickCount == 2)
                pointer.dispatchMouseEvent(*m_displayList, PointerInput::kPlatformDoubleClick, x, y, clickCount,
                                           nullptr);
            return true;
        }
    }
    if (clickCount != 2)
        return false;
    return pointer.dispatchMouseEvent(*m_displayList, PointerInput::kPlatformDoubleClick, x, y, clickCount, nullptr);
}

bool View::handleTouch(TouchEventData& data)
{
    constexpr uint8_t kTouchPhases = 0x3f;
    // Touches are dropped early when no phase bit is set or nobody listens, before the player is
    // consulted.
    if ((data.stage & kTouchPhases) == 0 || !m_displayList || m_displayList->touchListeners() <= 0)
        return false;
    // Blocked input holds back moves but lets the other phases through. The comparison is exact,
    // so a stage that combines kMoved with another bit is not treated as a move.
    const bool moved = data.stage == TouchEventData::kMoved;
    if (!m_player || m_player->frameTimer().paused || (moved && m_player->inputState().viewInput.inputBlocked) || quitRequested()
        || !playerRunning())
        return false;
    const bool result = m_player->pointerInput().dispatchTouchEvent(*m_displayList, data, nullptr);
    // Pointer capture is released at the start and end of a touch, whether or not the dispatch
    // reported it handled.
    if (data.stage & (TouchEventData::kBegan | TouchEventData::kEnded))
        m_client->releasePointer();
    return result;
}

bool View::handleGesture(const GestureEventData& data)
{
    if (!m_displayList || m_displayList->gestureListeners() <= 0)
        return false;
    if (!m_player || quitRequested() || m_player->frameTimer().paused || !playerRunning())
        return false;
    const bool result = m_player->pointerInput().dispatchGestureEvent(*m_displayList, data, nullptr);
    // Released after the dispatch whatever its result; the early returns above leave the capture
    // alone.
    m_client->releasePointer();
    return result;
}

} // namespace coreplayer
