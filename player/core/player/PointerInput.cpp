/*
 * Turns raw mouse, touch and gesture records into script events and moves the dragged node. A
 * dispatch hit tests its stage point, lets the stage stand in when nothing is hit, and passes the
 * target to a handler that compares it with nodes remembered from earlier calls. Position, touch
 * and gesture travel in shared m_send fields that send() copies into the event, so they must be
 * set before a handler runs. Listeners run inside send() and may change this state, so the touch
 * handlers look their map entry up again afterwards. Dragging keeps its own state, worked in
 * updateDrag().
 */
#include "player/core/player/PointerInput.h"

#include <algorithm>
#include <cmath>

#include "player/core/player/CorePlayer.h"
#include "player/core/player/DisplayNode.h"
#include "player/core/player/ObjectAccess.h"
#include "player/core/player/ScriptEventReceiver.h"
#include "player/display/DisplayList.h"

namespace coreplayer {

namespace {

// Drag bounds arrive in whole pixels while positions are in twips, so beginDrag() multiplies by
// this.
constexpr int32_t kTwipsPerPixel = 20;
// A second release within this many milliseconds is a double click.
constexpr int32_t kDoubleClickMs = 499;
// A remembered click older than this no longer counts.
constexpr int32_t kClickMemoryMs = 500;
// From this version a release away from the pressed object is told to it.
constexpr int32_t kFirstReleaseOutsideVersion = 16;
// Below this version roll events run from the far end of a chain inwards.
constexpr int32_t kFirstOutwardRollVersion = 10;

bool mutualAccess(const AccessContext* a, const AccessContext* b)
{
    // Two nodes without a context also count as equal here; a context on one side only fails the
    // next test.
    if (a == b)
        return true;
    return a && b && a->mayAccess(b) && b->mayAccess(a);
}

} // namespace

// Lists the node and its ancestors, nearest first, up to the movie root or the topmost node.
// Access is tested between the starting node and each ancestor, after that ancestor was added, so
// the first one without mutual access is still in the chain and ends it.
PointerInput::Chain PointerInput::chainOf(DisplayNode* node) const
{
    Chain chain;
    if (!node)
        return chain;
    chain.push_back(node);
    for (DisplayNode* at = node; at->parent() && !at->isMovieRoot();) {
        at = at->parent();
        chain.push_back(at);
        if (!mutualAccess(node->accessContext(), at->accessContext()))
            break;
    }
    return chain;
}

// Both chains lose their shared far end; when only one is left with
// members, it loses its last one too, so the stage never rolls.
void PointerInput::trimChains(Chain& older, Chain& newer)
{
    // Comparing from the back works because chains run from the node outwards. Going from a to b
    // under the same parent p, [a, p, root] and [b, p, root] become [a] and [b], so p gets no roll
    // event.
    while (!older.empty() && !newer.empty() && older.back() == newer.back()) {
        older.pop_back();
        newer.pop_back();
    }
    // Exactly one chain has members here, so pop_back() never meets an empty one. With nothing
    // under the pointer before, [a, p, root] becomes [a, p].
    if (older.empty() != newer.empty())
        (older.empty() ? newer : older).pop_back();
}

bool PointerInput::send(DisplayNode* node, const char* type, bool bubbles, DisplayNode* related, int32_t count,
                        bool buttonDown)
{
    // A node without a script object gets nothing and leaves m_delivered as it was.
    ScriptEventReceiver* receiver = node ? node->scriptObject() : nullptr;
    if (!receiver)
        return false;
    PointerEvent event{type};
    event.bubbles = bubbles;
    event.related = related ? related->scriptObject() : nullptr;
    event.clickCount = count;
    event.stageX = m_sendX;
    event.stageY = m_sendY;
    event.buttonDown = buttonDown;
    event.touchId = m_sendTouchId;
    event.touch = m_sendTouch;
    event.gesture = m_sendGesture;
    const bool got = receiver->dispatchPointerEvent(event);
    // Sticky over one dispatch: a later event without a listener must not hide that an earlier one
    // was received. Each dispatch resets it first.
    m_delivered = m_delivered || got;
    return got;
}

void PointerInput::sendAlong(const Chain& chain, const char* type, DisplayNode* related, bool farEndFirst)
{
    // Roll events do not bubble, so each node of the chain gets an event of its own, and the
    // walking direction alone decides the order scripts see.
    if (farEndFirst) {
        for (auto at = chain.rbegin(); at != chain.rend(); ++at)
            send(*at, type, false, related);
    } else {
        for (DisplayNode* node : chain)
            send(node, type, false, related);
    }
}

bool PointerInput::dispatchMouseEvent(PointerDisplayList& list, int32_t kind, int32_t x, int32_t y,
                                      int32_t clickCount, bool* handled)
{
    // The range test relies on kMove and kDragMove being the lowest and highest kinds.
    if (m_player.frameTimer().paused || kind < kMove || kind > kDragMove)
        return false;
    m_delivered = false;
    // Only mouse dispatches write m_x and m_y; touches and gestures set just the send fields.
    // recheckPointer() and startDrag() therefore keep working from the mouse's own last position.
    m_x = m_sendX = x;
    m_y = m_sendY = y;
    m_sendTouchId = 0;
    m_sendTouch = nullptr;
    // When the pointer has left, nothing may count as hit, whatever lies at x and y;
    // pointerMoved() then sends the out events for the node it was over.
    DisplayNode* hit = kind == kLeft ? nullptr : list.hitTest(x, y);
    if (hit && hit->suppressesPointerEvents())
        return false;
    DisplayNode* target = hit ? hit : list.stage();
    switch (kind) {
    case kLeftDown: leftDown(target, clickCount, handled); break;
    case kLeftUp: leftUp(target, hit, clickCount); break;
    case kRightDown: otherDown(m_right, target, clickCount, "rightMouseDown", false); break;
    case kRightUp: otherUp(m_right, target, clickCount, "rightMouseUp", "rightClick", false); break;
    case kMiddleDown: otherDown(m_middle, target, clickCount, "middleMouseDown", true); break;
    case kMiddleUp: otherUp(m_middle, target, clickCount, "middleMouseUp", "middleClick", true); break;
    case kPlatformDoubleClick:
        send(target, "doubleClick", true, nullptr, 2);
        // The pair is used up: without a remembered click the next release cannot join this one to
        // make another double click.
        m_left.lastClick = nullptr;
        m_lastClickTime = 0;
        break;
    default: pointerMoved(hit, target, kind); break;
    }
    return m_delivered;
}

void PointerInput::leftDown(DisplayNode* target, int32_t clickCount, bool* handled)
{
    // Recorded before the listeners run, so the matching release is compared with this node even
    // if they send further input.
    m_left.pressed = target;
    const bool got = send(target, "mouseDown", true, nullptr, clickCount, true);
    if (handled)
        *handled = got;
}

bool PointerInput::releaseCountsAsClick(DisplayNode* target, DisplayNode* hit) const
{
    // A menu is commonly pressed on one item and released on another, so a hit that tracks as a
    // menu counts without matching the pressed node.
    return target == m_left.pressed.get() || (hit && hit->tracksAsMenu());
}

// Reduces the platform's count to what this player saw. A count of 2 stays 2 if the last click was
// on the same target and becomes 1 if it was elsewhere; a release away from the pressed node gives
// 0.
int32_t PointerInput::platformReleaseCount(DisplayNode* target, const ButtonState& button, int32_t clickCount) const
{
    if (clickCount == 0 || !target || target != button.pressed.get())
        return 0;
    return clickCount >= 2 && target == button.lastClick.get() ? clickCount : 1;
}

// Finds double clicks by time. Releases on one enabled target at 1000 and 1400 ms give 0, then 2,
// as 400 is within 499. Afterwards leftUp() remembers the target again but the time stays 0, so a
// third release at 1600 ms only restarts the timing and gives 0.
int32_t PointerInput::detectedReleaseCount(DisplayNode* target, DisplayNode* hit)
{
    const int32_t now = m_player.getTimer();
    if (!releaseCountsAsClick(target, hit)) {
        m_left.lastClick = nullptr;
        m_lastClickTime = 0;
        return 0;
    }
    if (target != m_left.lastClick.get()) {
        m_left.lastClick = target;
        m_lastClickTime = now;
        return 0;
    }
    if (now - m_lastClickTime <= kDoubleClickMs && target->doubleClickEnabled()) {
        m_left.lastClick = nullptr;
        m_lastClickTime = 0;
        return 2;
    }
    // Too late, or double clicks are not enabled on the target: this release becomes the first of
    // a possible new pair.
    m_lastClickTime = now;
    return 0;
}

void PointerInput::leftUp(DisplayNode* target, DisplayNode* hit, int32_t clickCount)
{
    // Decided before any event goes out, because listeners of mouseUp may change which node is
    // remembered as pressed.
    const bool click = releaseCountsAsClick(target, hit);
    // Must come before lastClick is set below: both ways of counting compare the target with the
    // previous click, not with this one.
    const int32_t count = clickCount == -1 ? detectedReleaseCount(target, hit)
                                           : platformReleaseCount(target, m_left, clickCount);
    send(target, "mouseUp", true, nullptr, count);
    // Read after mouseUp was sent, so a node that its listeners caused to be forgotten yields null
    // here.
    DisplayNode* pressed = m_left.pressed.get();
    if (m_player.currentSwfVersion() >= kFirstReleaseOutsideVersion && pressed && pressed->scriptObject()
        && pressed->scriptObject() != target->scriptObject())
        send(pressed, "releaseOutside", true, nullptr);
    if (click) {
        // Only a count of exactly 2 makes a doubleClick; a platform count of 3 is sent as a plain
        // click carrying 3.
        const bool doubled = count == 2 && target->doubleClickEnabled();
        send(target, doubled ? "doubleClick" : "click", true, nullptr, count);
        m_left.lastClick = target;
    }
    m_left.pressed = nullptr;
}

void PointerInput::otherDown(ButtonState& button, DisplayNode* target, int32_t clickCount, const char* type,
                             bool keepWithoutScript)
{
    // A platform count of 2 or more that began on another node starts again at 1, and the old
    // click is dropped.
    if (clickCount >= 2 && target != button.lastClick.get()) {
        button.lastClick = nullptr;
        clickCount = 1;
    }
    send(target, type, true, nullptr, clickCount, true);
    // The middle button remembers any target. The right button remembers only one with a script
    // object, so otherwise its earlier pressed node stays.
    if (keepWithoutScript || target->scriptObject())
        button.pressed = target;
}

void PointerInput::otherUp(ButtonState& button, DisplayNode* target, int32_t clickCount, const char* upType,
                           const char* clickType, bool forgetPressed)
{
    // The count is taken before lastClick changes below, so it still refers to the click before
    // this one.
    send(target, upType, true, nullptr, platformReleaseCount(target, button, clickCount));
    if (target == button.pressed.get()) {
        send(target, clickType, true, nullptr, 0);
        button.lastClick = target;
    }
    if (forgetPressed)
        button.pressed = nullptr;
}

void PointerInput::pointerMoved(DisplayNode* hit, DisplayNode* target, int32_t kind)
{
    const int32_t now = m_player.getTimer();
    // A time of 0 means no pair is being timed. Only detectedReleaseCount() sets another value, so
    // clicks counted by the platform do not expire here.
    if (m_lastClickTime != 0 && m_left.lastClick.get() && now - m_lastClickTime > kClickMemoryMs) {
        m_left.lastClick = nullptr;
        m_lastClickTime = 0;
    }
    if (kind == kMove || kind == kDragMove) {
        send(target, "mouseMove", true, nullptr, 0, kind == kDragMove);
        // A move between two clicks keeps them from making a double click.
        m_lastClickTime = 0;
    }
    DisplayNode* previous = m_under.get();
    // Both chains are built before the first send, so they show the tree as it was before
    // listeners could rearrange it. A previous node off the stage has no chain: it still gets
    // mouseOut, but no rollOut follows.
    Chain older = previous && previous->onStage() ? chainOf(previous) : Chain();
    Chain newer = chainOf(target);
    trimChains(older, newer);
    const bool farEndFirst = m_player.currentSwfVersion() < kFirstOutwardRollVersion;
    if (!hit) {
        if (!previous)
            return;
        // m_under is updated ahead of the events, here and below, so that a dispatch started by a
        // listener compares with the new state and does not repeat this change.
        m_under = nullptr;
        if (previous->scriptObject()) {
            send(previous, "mouseOut", true, nullptr);
            sendAlong(older, "rollOut", nullptr, farEndFirst);
        }
        return;
    }
    if (hit == previous)
        return;
    m_under = hit;
    if (previous && previous->scriptObject()) {
        send(previous, "mouseOut", true, hit);
        // The version matters for rollOut only when the pointer leaves for empty stage; between
        // two nodes it runs from the near end in every version.
        sendAlong(older, "rollOut", hit, false);
    }
    if (target->scriptObject()) {
        // Far end first needs both an earlier node and a version below 10; coming from empty
        // stage, the nearest node hears first.
        sendAlong(newer, "rollOver", previous, previous && farEndFirst);
        send(target, "mouseOver", true, previous);
    }
}

// overOut() tells touch from hover by the address of this table, so callers must pass the member
// itself and not a copy.
const PointerInput::TouchNames PointerInput::kTouchNames{"touchOut", "touchRollOut", "touchRollOver", "touchOver"};
const PointerInput::TouchNames PointerInput::kProximityNames{"proximityOut", "proximityRollOut", "proximityRollOver",
                                                             "proximityOver"};

bool PointerInput::dispatchTouchEvent(PointerDisplayList& list, TouchEventData& data, bool* handled)
{
    if (m_player.frameTimer().paused)
        return false;
    m_delivered = false;
    m_sendX = static_cast<int32_t>(std::lround(data.x));
    m_sendY = static_cast<int32_t>(std::lround(data.y));
    m_sendTouchId = data.id;
    m_sendTouch = &data;
    DisplayNode* hit = list.hitTest(m_sendX, m_sendY);
    if (hit && hit->suppressesPointerEvents())
        return false;
    DisplayNode* target = hit ? hit : list.stage();
    if (!target || !target->scriptObject())
        return false;
    // The flags are worked in this order; a point the player does not know ends the work.
    const uint8_t flags = data.stage;
    // An absent flag counts as done, and the first false stops the rest. Began comes first because
    // moved and ended look up the entry it makes: flags 2 and 4 in one record run a whole touch.
    const bool known = (!(flags & TouchEventData::kBegan) || touchBegan(data, target))
                       && (!(flags & TouchEventData::kProximityBegin)
                           || proximity(data, TouchEventData::kProximityBegin, hit, target))
                       && (!(flags & TouchEventData::kProximityMove)
                           || proximity(data, TouchEventData::kProximityMove, hit, target))
                       && (!(flags & TouchEventData::kProximityEnd)
                           || proximity(data, TouchEventData::kProximityEnd, hit, target))
                       && (!(flags & TouchEventData::kMoved) || touchMoved(data, flags, hit, target))
                       && (!(flags & TouchEventData::kEnded) || touchEnded(data, hit, target));
    if (!known)
        return true;
    if (handled)
        *handled = m_delivered;
    return m_delivered;
}

namespace {

// What the states keep of a record: its samples go to the events only.
TouchEventData keptOf(const TouchEventData& data)
{
    TouchEventData kept = data;
    kept.samples = {};
    return kept;
}

} // namespace

bool PointerInput::touchBegan(const TouchEventData& data, DisplayNode* target)
{
    // Stored before the event, so a touchBegin listener that starts a drag finds the point's
    // position. A reused id replaces its old entry, and the empty under makes the next move over a
    // node report an entry.
    m_touches[data.id] = TouchState{nullptr, target, keptOf(data)};
    send(target, "touchBegin", true, nullptr);
    return true;
}

bool PointerInput::touchMoved(const TouchEventData& data, uint8_t flags, DisplayNode* hit, DisplayNode* target)
{
    const auto state = m_touches.find(data.id);
    if (state == m_touches.end())
        return false;
    state->second.data = keptOf(data);
    // The mouse's drag has no id, and an empty optional equals no id. The node moves before
    // touchMove is sent, so listeners see its new place.
    if (m_dragTouchId == data.id)
        updateDrag(m_sendX, m_sendY);
    // A record that also carries other flags, such as 3 for began and moved, sends no touchMove
    // but still updates over and out.
    if (flags == TouchEventData::kMoved)
        send(target, "touchMove", true, nullptr);
    // A listener may have ended the point meanwhile.
    const auto still = m_touches.find(data.id);
    if (still != m_touches.end())
        overOut(still->second, hit, target, kTouchNames);
    return true;
}

bool PointerInput::touchEnded(const TouchEventData& data, DisplayNode* hit, DisplayNode* target)
{
    auto state = m_touches.find(data.id);
    if (state == m_touches.end())
        return false;
    send(target, "touchEnd", true, nullptr);
    // The entry is looked up after each send because a listener may have removed it, which would
    // leave the old iterator invalid.
    state = m_touches.find(data.id);
    if (state != m_touches.end() && (target == state->second.began.get() || (hit && hit->tracksAsMenu())))
        send(target, "touchTap", true, nullptr);
    state = m_touches.find(data.id);
    if (state != m_touches.end()) {
        endStep(state->second, hit, kTouchNames);
        // Erasing by id does no harm if a listener of the out events already removed the entry.
        m_touches.erase(data.id);
    }
    return true;
}

bool PointerInput::proximity(const TouchEventData& data, uint8_t flag, DisplayNode* hit, DisplayNode* target)
{
    if (flag == TouchEventData::kProximityBegin) {
        m_proximity = TouchState{nullptr, target, keptOf(data)};
        m_hasProximity = true;
        send(target, "proximityBegin", true, nullptr);
        return true;
    }
    // There is one hover state, whatever id the record has; a move or end without a begin counts
    // as unknown.
    if (!m_hasProximity)
        return false;
    if (flag == TouchEventData::kProximityMove) {
        send(target, "proximityMove", true, nullptr);
        m_proximity.data = keptOf(data);
        overOut(m_proximity, hit, target, kProximityNames);
        return true;
    }
    send(target, "proximityEnd", true, nullptr);
    endStep(m_proximity, hit, kProximityNames);
    m_proximity = TouchState();
    m_hasProximity = false;
    return true;
}

void PointerInput::overOut(TouchState& state, DisplayNode* hit, DisplayNode* target, const TouchNames& names)
{
    DisplayNode* previous = state.under.get();
    if (hit == previous)
        return;
    Chain older = previous && previous->scriptObject() && previous->onStage() ? chainOf(previous) : Chain();
    Chain newer = chainOf(target);
    trimChains(older, newer);
    // Set before the sends, and state is not read after them: a listener may erase the map entry
    // that this reference points into.
    state.under = hit;
    if (previous && previous->scriptObject()) {
        // The primary touch lands where the pointer hovered: the hover leaves first.
        const bool hoverLeaves = &names == &kTouchNames && state.data.primaryPoint && m_hasProximity
                                 && m_proximity.under.get() == previous;
        if (hoverLeaves) {
            send(previous, "proximityOut", true, hit);
            // Cleared so that a later proximityEnd does not send proximityOut for this node again.
            m_proximity.under = nullptr;
        }
        send(previous, names.out, true, hit);
        for (DisplayNode* node : older) {
            if (hoverLeaves)
                send(node, "proximityRollOut", false, hit);
            send(node, names.rollOut, false, hit);
        }
    }
    if (hit && target->scriptObject()) {
        sendAlong(newer, names.rollOver, previous, false);
        send(target, names.over, true, previous);
    }
}

// Sends the last out events of a point that goes away. The node's whole chain rolls out,
// untrimmed, since nothing is entered. Callers discard the state afterwards, so under is left as
// it is.
void PointerInput::endStep(TouchState& state, DisplayNode* hit, const TouchNames& names)
{
    DisplayNode* under = state.under.get();
    if (!under || !under->scriptObject())
        return;
    send(under, names.out, true, nullptr);
    sendAlong(under->onStage() ? chainOf(under) : Chain(), names.rollOut, hit, false);
}

bool PointerInput::dispatchGestureEvent(PointerDisplayList& list, const GestureEventData& data, bool* handled)
{
    if (m_player.frameTimer().paused)
        return false;
    m_delivered = false;
    DisplayNode* target = data.sameTarget ? m_gestureTarget.get() : nullptr;
    // Reached for a new gesture, and also when the remembered target has been freed; the fresh
    // target then serves the later events of the gesture.
    if (!target) {
        DisplayNode* hit = list.hitTest(data.x, data.y);
        target = hit ? hit : list.stage();
        m_gestureTarget = target;
    }
    m_sendX = data.x;
    m_sendY = data.y;
    m_sendTouchId = 0;
    m_sendTouch = nullptr;
    m_sendGesture = &data;
    send(target, data.type, true, nullptr);
    // The record belongs to the caller, and mouse and touch dispatches do not reset this field, so
    // a left-over pointer would reach their events.
    m_sendGesture = nullptr;
    if (handled)
        *handled = m_delivered;
    return m_delivered;
}

void PointerInput::startDrag(DisplayNode* node, bool lockCenter, bool hasBounds, int32_t left, int32_t top,
                             int32_t right, int32_t bottom)
{
    beginDrag(node, lockCenter, hasBounds, left, top, right, bottom, m_x, m_y);
    // No id marks the drag as the mouse's, so touch moves leave it alone.
    m_dragTouchId.reset();
}

// A touch point the player does not know starts where the pointer last was.
void PointerInput::startTouchDrag(int32_t touchPointId, DisplayNode* node, bool lockCenter, bool hasBounds,
                                  int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    const auto touch = m_touches.find(touchPointId);
    const bool known = touch != m_touches.end();
    beginDrag(node, lockCenter, hasBounds, left, top, right, bottom,
              known ? std::lround(touch->second.data.x) : m_x, known ? std::lround(touch->second.data.y) : m_y);
    m_dragTouchId = touchPointId;
}

void PointerInput::beginDrag(DisplayNode* node, bool lockCenter, bool hasBounds, int32_t left, int32_t top,
                             int32_t right, int32_t bottom, double x, double y)
{
    m_dragTarget = node;
    // Kept when the drag ends, so that dropTargetOf() can still answer for this node.
    m_dropOwner = node;
    m_lockCenter = lockCenter;
    m_dragStartX = x;
    m_dragStartY = y;
    m_dragPointerX = static_cast<int32_t>(x);
    m_dragPointerY = static_cast<int32_t>(y);
    m_bounded = hasBounds;
    if (!hasBounds) {
        std::fill(std::begin(m_bounds), std::end(m_bounds), kUnbounded);
        return;
    }
    // Edges may come in either order; std::clamp() needs the lower one first. Left 100 and right
    // 20 become 400 and 2000 twips.
    m_bounds[0] = std::min(left, right) * kTwipsPerPixel;
    m_bounds[1] = std::min(top, bottom) * kTwipsPerPixel;
    m_bounds[2] = std::max(left, right) * kTwipsPerPixel;
    m_bounds[3] = std::max(top, bottom) * kTwipsPerPixel;
}

// The older engine's drop-target path joins with that engine's objects.
void PointerInput::stopDrag()
{
    // Needs m_dragTarget, so it runs before the target is cleared.
    if (m_dragTarget.get())
        updateDropTarget();
    m_dragTarget = nullptr;
    m_dragTouchId.reset();
}

void PointerInput::stopTouchDrag(int32_t touchPointId)
{
    if (m_dragTouchId == touchPointId)
        stopDrag();
}

void PointerInput::updateDropTarget()
{
    DisplayNode* dragged = m_dragTarget.get();
    if (m_player.frameTimer().paused || !dragged)
        return;
    PointerDisplayList* list = dragged->pointerList();
    if (!list)
        list = m_player.mainDisplayList();
    // The dragged node is left out because it usually lies under the pointer and would hide what
    // is beneath. While paused, the earlier result stays.
    m_dropTarget = list ? list->hitTestExcluding(m_dragPointerX, m_dragPointerY, dragged) : nullptr;
}

void PointerInput::updateDrag(int32_t x, int32_t y)
{
    DisplayNode* dragged = m_dragTarget.get();
    if (m_player.frameTimer().paused || !dragged)
        return;
    // An object taken off every display list has no stage to follow.
    if (!dragged->pointerList()) {
        m_dragTarget = nullptr;
        return;
    }
    double px = x;
    double py = y;
    // The translation is in the parent's space, so the pointer is converted first; a scaled or
    // rotated parent would otherwise make the node drift from the pointer.
    dragged->parentFromStage(px, py);
    double nx = px;
    double ny = py;
    if (!m_lockCenter) {
        double sx = m_dragStartX;
        double sy = m_dragStartY;
        dragged->parentFromStage(sx, sy);
        int32_t tx = 0;
        int32_t ty = 0;
        dragged->translation(tx, ty);
        // Moves the node by the pointer's step since the last call. With an unscaled parent, a
        // translation of 400, a start of 1000 and a pointer at 1300 give 400 - (1000 - 1300) =
        // 700.
        nx = tx - (sx - px);
        ny = ty - (sy - py);
    }
    m_dragPointerX = x;
    m_dragPointerY = y;
    double pointX = x;
    double pointY = y;
    if (m_bounded) {
        const double cx = std::clamp(nx, double(m_bounds[0]), double(m_bounds[2]));
        const double cy = std::clamp(ny, double(m_bounds[1]), double(m_bounds[3]));
        if (cx != nx || cy != ny) {
            // The pointer stays where the clamped object has it.
            pointX = px + (cx - nx);
            pointY = py + (cy - ny);
            // Back to stage space, which m_dragStartX and m_dragStartY use. If 700 is clamped to
            // 600, the start becomes 1200 instead of 1300, so the node stays at its edge until the
            // pointer comes back past 1200.
            dragged->stageFromParent(pointX, pointY);
        }
        nx = cx;
        ny = cy;
    }
    dragged->setTranslation(static_cast<int32_t>(std::lround(nx)), static_cast<int32_t>(std::lround(ny)));
    m_dragStartX = pointX;
    m_dragStartY = pointY;
    updateDropTarget();
}

// The sweep frees the weak references of the nodes it frees: the holds on
// them let go first.
void PointerInput::forgetCollected()
{
    for (DisplayNodeRef* ref : nodeRefs()) {
        if (ref->collectedNow())
            ref->reset();
    }
}

void PointerInput::forget(const DisplayNode* node)
{
    for (DisplayNodeRef* ref : nodeRefs()) {
        if (ref->holds(node))
            ref->reset();
    }
}

// forget() and forgetCollected() reach only what is listed here, so a new DisplayNodeRef member
// must be added too. The pointers lead into members and map entries and hold only until a touch is
// erased.
std::vector<DisplayNodeRef*> PointerInput::nodeRefs()
{
    std::vector<DisplayNodeRef*> refs = {&m_under,         &m_left.pressed,    &m_left.lastClick, &m_right.pressed,
                                         &m_right.lastClick, &m_middle.pressed, &m_middle.lastClick, &m_gestureTarget,
                                         &m_dragTarget,      &m_dropTarget,      &m_dropOwner,      &m_contextMenuOwner};
    for (TouchState* state : touchStates()) {
        refs.push_back(&state->under);
        refs.push_back(&state->began);
    }
    return refs;
}

std::vector<PointerInput::TouchState*> PointerInput::touchStates()
{
    std::vector<TouchState*> states{&m_proximity};
    // std::map keeps its elements in place, so these addresses survive the insertion of other
    // points.
    for (auto& [id, state] : m_touches)
        states.push_back(&state);
    return states;
}

// Lets go of every node but keeps m_x and m_y, so the mouse position outlasts the content.
void PointerInput::clear()
{
    m_under = nullptr;
    m_left = ButtonState();
    m_right = ButtonState();
    m_middle = ButtonState();
    m_lastClickTime = 0;
    m_touches.clear();
    m_proximity = TouchState();
    m_hasProximity = false;
    m_gestureTarget = nullptr;
    m_dragTarget = nullptr;
    m_dropTarget = nullptr;
    m_dropOwner = nullptr;
    m_contextMenuOwner = nullptr;
    m_dragTouchId.reset();
}

} // namespace coreplayer
