// The view's button and focus tracker, and the cursor that follows what the
// pointer is over.

#include "player/core/player/CorePlayer.h"
#include "player/display/DisplayList.h"
#include "player/display/RichEdit.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "player/display/SObjectAuxiliaryData.h"
#include "player/view/FocusMoves.h"
#include "player/view/PointerRoutes.h"
#include "player/view/View.h"

namespace coreplayer {

namespace {

constexpr int32_t kLastVersionWithStageBoundPresses = 5;
constexpr int32_t kLastVersionDroppingFocusOnPress = 8;
// From here the script's focus events and tracked objects lead.
constexpr int32_t kFirstScriptTrackingVersion = 9;
// From here a loaded movie's own script decides the focus rectangle.
constexpr int32_t kFirstVersionWithOwnMovieFocus = 10;

// The button state machine's kinds of step.
constexpr int32_t kPointerStep = 1;
constexpr int32_t kReleaseOtherStep = 2;

bool inside(const SRECT& r, int32_t x, int32_t y) { return r.xmin <= x && x <= r.xmax && r.ymin <= y && y <= r.ymax; }

bool alive(const SObject* object) { return object && !object->destroyed(); }

RichEdit* textFieldOf(const SObject* object) { return object ? object->aux().textField : nullptr; }

bool tabChildrenBlocked(const SObject* hit)
{
    for (const SObject* a = hit ? hit->parent() : nullptr; a; a = a->parent()) {
        if (!a->getScriptBoolProperty(SObject::ScriptBool::kTabChildren, true))
            return true;
    }
    return false;
}

} // namespace

bool View::textFieldPointer(SObject* object, SPOINT point, bool buttonDown, int32_t clickCount)
{
    RichEdit* field = textFieldOf(object);
    return field
        && field->handlePointer(point.x, point.y, buttonDown ? RichEdit::kPress : RichEdit::kRelease, clickCount);
}

SObject* View::aliveFocus() const
{
    SObject* focus = m_displayList ? m_displayList->textFocusNode() : nullptr;
    return alive(focus) ? focus : nullptr;
}

SObject* View::trackedObject()
{
    if (!m_pointerRoutes)
        return nullptr;
    SObject* tracked = m_pointerRoutes->trackedObject(m_player->swfVersion() >= kFirstScriptTrackingVersion);
    return alive(tracked) ? tracked : nullptr;
}

void View::settleButtonChange()
{
    if (m_pointerRoutes)
        m_pointerRoutes->debuggerSafePoint();
    m_player->doUrlRequests(false);
}

bool View::trackButtonsAt(int32_t x, int32_t y, bool buttonDown, int32_t clickCount)
{
    if (m_player->frameTimer().paused)
        return false;
    ViewInputState& input = m_player->inputState().viewInput;
    const bool pressHeld = input.pointerHeld;
    SObject* hit = m_pointerRoutes ? m_pointerRoutes->hitTestInteractive(x, y) : nullptr;
    bool result = false;
    if (hit && hit->kind() == SCharacter::kEditText && textFieldOf(hit)) {
        const std::optional<bool> tracked = trackTextField(hit, x, y, buttonDown, clickCount, pressHeld);
        if (!tracked)
            return false;
        result = *tracked;
        hit = nullptr;
    } else {
        const int32_t version = m_player->swfVersion();
        bool focusChangeAllowed = true;
        if (version >= kFirstScriptTrackingVersion && buttonDown && !pressHeld && m_pointerRoutes)
            focusChangeAllowed = !m_pointerRoutes->dispatchMouseFocusChange(hit);
        m_displayList->setTextCursorState(DisplayList::kNoTextCursor);
        if (version <= kLastVersionDroppingFocusOnPress && buttonDown && m_pointerRoutes) {
            SObject* focus = aliveFocus();
            RichEdit* field = textFieldOf(focus);
            if (focus && !(field && field->retainsFocus()))
                m_pointerRoutes->setFocusByMouse(nullptr);
        }
        if (buttonDown && !pressHeld && focusChangeAllowed)
            result = focusRectOnClick(hit);
    }
    result |= trackButtonState(hit, buttonDown, pressHeld);

    const CorePlayer::StageRect& stage = m_player->stageRect();
    if (m_player->swfVersion() <= kLastVersionWithStageBoundPresses
        && !inside(SRECT{stage.xmin, stage.xmax, stage.ymin, stage.ymax}, x, y)) {
        input.mouseButtonState = ViewInputState::kPressedOutside;
        return result;
    }
    input.mouseButtonState = buttonDown ? 1 : 0;
    return result;
}

std::optional<bool> View::trackTextField(SObject* hit, int32_t x, int32_t y, bool buttonDown, int32_t clickCount,
                                         bool pressHeld)
{
    RichEdit* field = textFieldOf(hit);
    SPOINT point{x, y};
    hit->localToSurfacePixels(point);
    const int32_t link = field->hasLinks() ? field->linkAt(point.x, point.y) : -1;
    const int32_t version = m_player->swfVersion();
    if (buttonDown) {
        if (version >= kFirstScriptTrackingVersion && m_pointerRoutes && m_pointerRoutes->dispatchMouseFocusChange(hit))
            return std::nullopt;
        if (link >= 0) {
            if (m_pointerRoutes)
                m_pointerRoutes->setFocusByMouse(hit);
        } else {
            m_client->capturePointer();
            if (m_displayList->textFocusNode() == hit) {
                textFieldPointer(hit, point, true, clickCount);
            } else if (!pressHeld) {
                if (m_pointerRoutes)
                    m_pointerRoutes->setFocusByMouse(hit);
                textFieldPointer(m_displayList->textFocusNode(), point, true, clickCount);
            }
        }
    } else {
        m_client->releasePointer();
    }
    int32_t cursor = DisplayList::kNoTextCursor;
    if (alive(hit) && field->hasLinkAt(point.x, point.y))
        cursor = DisplayList::kLinkCursor;
    else if (alive(hit) && link < 0 && !field->suppressesTextCursor())
        cursor = DisplayList::kTextBeam;
    m_displayList->setTextCursorState(cursor);

    if (version < kFirstScriptTrackingVersion || !buttonDown || pressHeld || !m_pointerRoutes)
        return false;
    SObject* button = m_pointerRoutes->trackedObject(false);
    if (!alive(button) || button == hit || !m_pointerRoutes->updateButtonState(nullptr, true, kReleaseOtherStep))
        return false;
    m_displayList->eraseFocusRect();
    settleButtonChange();
    m_player->setCursor(cursorKind());
    return true;
}

bool View::focusRectOnClick(SObject* hit)
{
    const bool ownMovie = m_player->swfVersion() >= kFirstVersionWithOwnMovieFocus && hit && m_pointerRoutes
                          && m_pointerRoutes->hasOwnMovie(hit);
    if (!m_pointerRoutes || !m_pointerRoutes->runsCurrentScript(ownMovie ? hit : nullptr))
        return false;
    m_displayList->invalidateFocusRect();
    if (hit && !tabChildrenBlocked(hit) && m_focusMoves && m_focusMoves->canTakeTabFocus(hit)) {
        SRECT bounds;
        hit->computeStageBounds(bounds, false);
        m_displayList->showFocusRect(hit, bounds);
        return true;
    }
    m_displayList->clearFocusRect();
    return false;
}

bool View::trackButtonState(SObject* hit, bool buttonDown, bool pressHeld)
{
    if (!m_pointerRoutes || !m_pointerRoutes->updateButtonState(alive(hit) ? hit : nullptr, buttonDown, kPointerStep))
        return false;
    if (m_player->swfVersion() < kFirstScriptTrackingVersion || (buttonDown && !pressHeld))
        m_displayList->eraseFocusRect();
    settleButtonChange();
    if (!isMouseLocked() && m_client->updateCursor())
        m_player->setCursor(cursorKind());
    if (trackedObject() && buttonDown)
        m_client->capturePointer();
    else
        m_client->releasePointer();
    return true;
}

int32_t View::cursorKind()
{
    const ViewInputState& input = m_player->inputState().viewInput;
    const bool locked = isMouseLocked();
    int32_t kind;
    if (input.forcedCursorKind != 0) {
        kind = m_player->cursorHidden() || locked ? kNoCursor : input.forcedCursorKind;
    } else if ((m_player->cursorHidden() && !m_player->cursorHidingForbidden()) || locked) {
        kind = kNoCursor;
    } else {
        SObject* tracked = trackedObject();
        if (tracked)
            kind = trackedCursorKind(tracked);
        else
            kind = m_displayList && !m_displayList->viewport().isEmpty() ? kPanCursor : kArrowCursor;
        const int32_t textCursor = m_displayList ? m_displayList->textCursorState() : DisplayList::kNoTextCursor;
        if (textCursor == DisplayList::kLinkCursor)
            kind = kHandCursor;
        else if (textCursor == DisplayList::kTextBeam)
            kind = isFullScreen() && !isFullScreenInteractive() ? kArrowCursor : kTextCursor;
    }
    m_cursorKind = kind;
    return kind;
}

int32_t View::trackedCursorKind(SObject* tracked)
{
    const bool buttonLike = tracked->kind() == SCharacter::kButton || tracked->wantsMouseEvents()
                            || (m_pointerRoutes->runsCurrentScript(tracked)
                                && m_pointerRoutes->hasButtonModeAncestor(tracked));
    if (!buttonLike)
        return kArrowCursor;
    ViewInputState& input = m_player->inputState().viewInput;
    if (!input.handCursorObject.holds(tracked)) {
        input.handCursorObject = tracked;
        input.handCursorWanted = tracked->getScriptBoolProperty(SObject::ScriptBool::kUseHandCursor, true);
    }
    return input.handCursorWanted ? kHandCursor : kArrowCursor;
}

bool View::updateCursor()
{
    return !isMouseLocked() && m_client->updateCursor();
}

} // namespace coreplayer
