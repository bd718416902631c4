// The button state machine of the two tracked slots: the object under the
// pointer and the button's state lead each slot through up, over, down and
// out-and-down, each change showing the button's state and sending its
// event.

#include "player/core/player/CorePlayer.h"
#include "player/display/DispatchClipEvent.h"
#include "player/display/DisplayList.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "player/swf/ScriptPlayer.h"
#include "vm/gc/GC.h"

namespace coreplayer {

namespace {

// These continue from kButtonUp, which is 1, and are the values kept in a slot's state.
constexpr int32_t kOverUp = 2;
constexpr int32_t kOverDown = 3;
constexpr int32_t kOutDown = 4;
// From here a button tracked in both slots follows the other slot's press.
constexpr int32_t kLastVersionWithIndependentSlots = 8;

// Null both for no reference and for one whose object is gone, so callers test a single result.
SObject* objectOf(const TVgc::GCWeakRef* ref) { return ref ? static_cast<SObject*>(ref->get()) : nullptr; }

bool enabled(const SObject* object) { return object->getScriptBoolProperty(SObject::ScriptBool::kEnabled, true); }

// Only strict ancestors count: the root is not under itself, and a detached object runs out of
// parents and gives false.
bool underRoot(const SObject* object, const SObject* root)
{
    for (const SObject* above = object->parent(); above; above = above->parent()) {
        if (above == root)
            return true;
    }
    return false;
}

} // namespace

void DisplayList::buttonTransition(TVgc::GCWeakRef* objectRef, int32_t type, bool slotB)
{
    TrackedButton& own = m_tracked[slotB ? kTrackedB : kTrackedA];
    const TrackedButton& other = m_tracked[slotB ? kTrackedA : kTrackedB];
    SObject* object = objectOf(objectRef);
    if (!m_view || !object)
        return;
    const ButtonEventInfo info = buttonEventInfo(type);
    // Types past kLastButtonEvent still send their event but leave the slot's state alone.
    if (type <= kLastButtonEvent)
        own.state = info.newState;
    int32_t shown = own.state;
    int32_t event = type;
    bool quiet = false;
    const bool active = enabled(object);
    // A disabled button is shown up and hears nothing; its up state also makes the slot let go of
    // it below.
    if (!active) {
        own.state = kButtonUp;
        m_player->setButtonState(object, kButtonUp, false);
        quiet = true;
    } else if (object == objectOf(other.object) && object->getSwfVersion() > kLastVersionWithIndependentSlots
               && type <= kLastButtonEvent) {
        // The other slot holds the same button: its press decides what shows.
        switch (type) {
        // Quiet holds back only the display and the event; the slot's own state has already moved
        // on.
        case kIdleToOverUp:
        case kOverUpToIdle:
        case kOutDownToIdle:
            quiet = true;
            break;
        // With the other slot at kOverDown (3) nothing is shown or sent. With it at kOverUp (2)
        // the button shows 2 and hears kOverDownToOverUp, since a pointer is still over it.
        case kOverDownToIdle:
            quiet = other.state == kOverDown;
            shown = kOverUp;
            event = kOverDownToOverUp;
            break;
        default:
            quiet = other.state == kOverDown;
            break;
        }
    }
    if (!quiet) {
        m_player->setButtonState(object, shown, false);
        DispatchClipEvent(this, object, event);
    }
    // Script may have run during the event, so the slot's state and the object are both read
    // again. If the object died, the slot stays as it is until trackButtons finds it empty and
    // forgets it.
    const int32_t slot = slotB ? kTrackedB : kTrackedA;
    if (m_tracked[slot].state == kButtonUp)
        forgetTrackedButton(slot);
    else if (SObject* still = objectOf(objectRef))
        trackButton(slot, still, m_tracked[slot].state);
}

bool DisplayList::updateButtonTracking(TVgc::GCWeakRef* objectRef, bool down, int32_t pointerKind)
{
    return trackButtons(objectRef, down, pointerKind, true);
}

bool DisplayList::trackButtons(TVgc::GCWeakRef* objectRef, bool down, int32_t pointerKind, bool takeUpAgain)
{
    SObject* p = objectOf(objectRef);
    if (p && p->character() && p->character()->movie && p->character()->movie->runsScript3()
        && !underRoot(p, m_rootNode))
        return false;
    // Otherwise a second pointer drives slot A, the same as the mouse.
    const bool slotB = pointerKind == kSecondPointer && m_player->currentSwfVersion() > kLastVersionWithIndependentSlots;
    const int32_t slot = slotB ? kTrackedB : kTrackedA;
    SObject* r = trackedButton(slot);
    if (!r)
        forgetTrackedButton(slot);
    TVgc::GCWeakRef* trackedRef = m_tracked[slot].object;
    bool ran = true;
    switch (m_tracked[slot].state) {
    case kButtonUp:
        // A pointer already pressed when it arrives takes up only a button that tracks as a menu.
        if (p && (!down || p->isTrackAsMenu()))
            buttonTransition(objectRef, down ? kIdleToOverDown : kIdleToOverUp, slotB);
        else
            ran = false;
        break;
    case kOverUp:
        if (p != r)
            buttonTransition(trackedRef, kOverUpToIdle, slotB);
        else if (down)
            buttonTransition(trackedRef, kOverUpToOverDown, slotB);
        else
            ran = false;
        break;
    case kOverDown:
        // A menu button is let go when the press is dragged off; another stays tracked as
        // kOutDown, so the slot ignores other buttons until release or return.
        if (p != r)
            buttonTransition(trackedRef, r->isTrackAsMenu() ? kOverDownToIdle : kOverDownToOutDown, slotB);
        else if (!down)
            buttonTransition(trackedRef, kOverDownToOverUp, slotB);
        else
            ran = false;
        break;
    case kOutDown:
        if (p == r)
            buttonTransition(trackedRef, kOutDownToOverDown, slotB);
        else if (!down)
            buttonTransition(trackedRef, kOutDownToIdle, slotB);
        else
            ran = false;
        break;
    default:
        ran = false;
        break;
    }
    if ((objectRef && !objectOf(objectRef)) || !ran)
        return false;
    // The event may have destroyed the object, so the earlier raw pointer is not reused.
    p = objectOf(objectRef);
    // Moving from button X straight to Y with the pointer up first runs kOverUpToIdle on X, which
    // empties the slot, then kIdleToOverUp on Y here. Passing false limits this to one extra pass.
    if (takeUpAgain && !trackedButton(slot) && p && enabled(p))
        trackButtons(objectRef, down, pointerKind, false);
    return true;
}

} // namespace coreplayer
