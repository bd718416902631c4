/*
 * Turns the view's touches into three streams for the sink: touch events, mouse events for the
 * first finger, and gestures. Each touch gets an info at its start, which moves look up and which
 * is dropped after the end event is sent. Moves feed the swipe test and the two-finger transform,
 * while a timer and two flags decide on a two-finger tap. Posting may run script that calls back
 * in, so the order of state changes around each post matters. The lists and pointers describe one
 * sequence and are cleared together.
 */
#include "platform/ios/stage/CTStageTouches.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "vm/gc/SystemAlloc.h"

namespace vyr {

namespace {

constexpr float kTransformStartDistance = 20.0F;
constexpr double kSwipeDistance = 64.0;
constexpr double kSwipeDrift = 32.0;
// Marks gestures sent as one single event, the tap and the swipe, which have no begin, update or
// end.
constexpr uint8_t kPhaseAll = 8;

// A gesture record from the system heap, zeroed, constructed and freed
// again when the recogniser's call ends.
class GestureRecord {
public:
    GestureRecord()
        : m_data(new (TVgc::systemAlloc(sizeof(coreplayer::GestureEventData), TVgc::kSystemAllocZero))
                     coreplayer::GestureEventData())
    {
    }
    ~GestureRecord()
    {
        // Placement new put the object in system heap memory, so it is destroyed by hand and then
        // freed there; delete would not match the allocation.
        m_data->~GestureEventData();
        TVgc::systemFree(m_data);
    }
    GestureRecord(const GestureRecord&) = delete;
    GestureRecord& operator=(const GestureRecord&) = delete;

    coreplayer::GestureEventData& operator*() const { return *m_data; }
    coreplayer::GestureEventData* operator->() const { return m_data; }

private:
    coreplayer::GestureEventData* m_data;
};

StagePoint midpoint(StagePoint a, StagePoint b)
{
    return {(a.x + b.x) * 0.5, (a.y + b.y) * 0.5};
}

StagePoint truncated(StagePoint p)
{
    return {std::trunc(p.x), std::trunc(p.y)};
}

} // namespace

CTStageTouches::CTStageTouches(Geometry& geometry, host::RunLoop& loop) : m_geometry(geometry), m_loop(loop) {}

CTStageTouches::~CTStageTouches()
{
    // Both timers carry this object as their context and must not outlive it.
    stopTimer(m_hoverTimer);
    stopTimer(m_twoFingerTouchTimer);
}

CTTouchInfo* CTStageTouches::infoForTouch(const host::UITouch* touch) const
{
    for (const std::unique_ptr<CTTouchInfo>& info : m_touchInfo) {
        // Touches are matched by address, so a finger has to arrive as the same object from its
        // start to its end.
        if (&info->touch() == touch)
            return info.get();
    }
    return nullptr;
}

StagePoint CTStageTouches::moviePointForTouch(const CTTouchInfo& info)
{
    return m_geometry.scaledPoint(info.currentPoint());
}

StagePoint CTStageTouches::wholeScaledPoint(StagePoint viewPoint)
{
    // Fractions are cut off both before and after scaling, so a gesture's position is whole: at a
    // scaling of 2, 10.7 becomes 10 and then 20.
    return truncated(m_geometry.scaledPoint(truncated(viewPoint)));
}

void CTStageTouches::mouseEvent(int32_t kind, const CTTouchInfo& info)
{
    if (!m_sink)
        return;
    const StagePoint p = moviePointForTouch(info);
    m_sink->postMouseEvent(kind, p.x, p.y);
}

void CTStageTouches::postTouch(CTTouchInfo& info)
{
    if (m_sink)
        m_sink->postTouchEvent(info.currentTouchEventData(moviePointForTouch(info)));
}

void CTStageTouches::clearSequence()
{
    m_touchInfo.clear();
    // The mouse pointer refers to an info the list owns, so it has to go with the list. Dropped
    // touches get no end event.
    m_mouseTouchInfo = nullptr;
}

void CTStageTouches::touchesBegan(const Touches& touches, size_t touchesOnView)
{
    // When every touch on the view is new, whatever is still recorded belongs to an earlier
    // sequence and is discarded.
    if (touchesOnView == touches.size()) {
        std::lock_guard<std::recursive_mutex> hold(m_touchesSyncLock);
        m_activeTouchCount = 0;
        clearSequence();
    }
    Touches ordered = touches;
    // The earliest touch must come first because beginTouch makes the first one the mouse; ties
    // keep their given order.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const TouchRef& a, const TouchRef& b) { return a->timestamp < b->timestamp; });
    for (const TouchRef& touch : ordered)
        beginTouch(touch);
    // A lone finger opens the window in which a second may follow, and is the only case that can
    // become a swipe. With more fingers the window closes, and exactly two can still end as a tap.
    if (m_touchInfo.size() == 1) {
        m_couldBeTwoFingerTapBegin = true;
        m_couldBeSwipe = true;
        stopTimer(m_twoFingerTouchTimer);
        m_twoFingerTouchTimer = startTimer(kTwoFingerTapWindowMs, &CTStageTouches::onTwoFingerTimer);
    } else {
        stopTimer(m_twoFingerTouchTimer);
        m_couldBeTwoFingerTapBegin = false;
        m_couldBeTwoFingerTapEnd = m_touchInfo.size() == 2;
        m_couldBeSwipe = false;
    }
    std::lock_guard<std::recursive_mutex> hold(m_touchesSyncLock);
    m_activeTouchCount += static_cast<int64_t>(touches.size());
}

void CTStageTouches::beginTouch(const TouchRef& touch)
{
    auto owned = std::make_unique<CTTouchInfo>(touch, m_geometry);
    // The reference stays good after the move into the list, since the info itself lives on the
    // heap.
    CTTouchInfo& info = *owned;
    info.setMouse(m_touchInfo.empty());
    m_touchInfo.push_back(std::move(owned));
    if (info.isMouse()) {
        const bool mayHover = m_delegate && m_delegate->touchMayHover(*touch);
        m_mouseTouchInfo = &info;
        // A touch that may hover holds back its mouse down until the touch ends or the timer
        // decides. Its touch event below goes out at once either way.
        if (mayHover) {
            stopTimer(m_hoverTimer);
            m_hoverTimer = startTimer(kHoverDelayMs, &CTStageTouches::onHoverTimer);
        } else {
            mouseEvent(StageInputSink::kMouseDown, info);
        }
    }
    postTouch(info);
}

void CTStageTouches::touchesMoved(const Touches& touches)
{
    bool transformInput = false;
    for (const TouchRef& touch : touches) {
        CTTouchInfo* info = infoForTouch(touch.get());
        if (!info)
            continue;
        if (info->isMouse()) {
            mouseEvent(StageInputSink::kMouseMove, *info);
            if (m_couldBeSwipe)
                checkForSwipeGesture();
        }
        postTouch(*info);
        transformInput = transformInput || info->isTransformGestureInput();
    }
    // The transform is worked out once per call, after the loop, so that the new positions of both
    // fingers count together.
    if (m_touchInfo.size() != 2)
        return;
    if (transformInput)
        updateMultiTouchTransformGesture();
    else if (m_currentTransformGesture == 0)
        maybeStartTransform();
}

void CTStageTouches::maybeStartTransform()
{
    CTTouchInfo& info0 = *m_touchInfo[0];
    CTTouchInfo& info1 = *m_touchInfo[1];
    // One finger is enough to start: distances of 21 and 0 pass, 20 and 20 don't.
    if (info0.motionDistance() <= kTransformStartDistance && info1.motionDistance() <= kTransformStartDistance)
        return;
    m_gestureState.begin();
    updateMultiTouchTransformGesture();
    // With the flags set, later moves take the update path instead of starting again, and the
    // first of the two to lift ends the transform.
    info0.setTransformGestureInput(true);
    info1.setTransformGestureInput(true);
}

void CTStageTouches::touchesEnded(const Touches& touches)
{
    // The lock is recursive because a handler may end touches again on the same thread while this
    // call still holds it.
    std::lock_guard<std::recursive_mutex> hold(m_touchesSyncLock);
    const int64_t depth = m_touchesEndedRecursionDepth++;
    // With a resting depth of -1, the outer call reads -1 here and a nested one reads 0 and sets
    // the flag. On the way out the nested call reads 1 and the outer one 0, so only the outer call
    // clears it.
    if (depth >= 0)
        m_didRecurseTouchesEnded = true;
    if (m_activeTouchCount > 0)
        endTouchesLocked(touches);
    const int64_t before = m_touchesEndedRecursionDepth--;
    if (before <= 0)
        m_didRecurseTouchesEnded = false;
}

void CTStageTouches::endTouchesLocked(const Touches& touches)
{
    // The count drops before anything is posted, so a nested call already sees these touches as
    // gone.
    m_activeTouchCount -= static_cast<int64_t>(touches.size());
    if (m_hoverTimer != 0) {
        // A press that ends before the hover decision is a normal press.
        if (m_mouseTouchInfo)
            mouseEvent(StageInputSink::kMouseDown, *m_mouseTouchInfo);
        stopTimer(m_hoverTimer);
    }
    if (m_couldBeTwoFingerTapBegin) {
        stopTimer(m_twoFingerTouchTimer);
        m_couldBeTwoFingerTapBegin = false;
    } else if (m_touchInfo.size() == 2) {
        // The first lift of two fingers starts the time allowed for the second. The flag is set
        // before the loop so that a transform ending there can withdraw the tap. Starts at (10,
        // 20) and (30, 40) put the tap at (20, 30).
        m_twoFingerTap = midpoint(m_touchInfo[0]->initialPoint(), m_touchInfo[1]->initialPoint());
        m_couldBeTwoFingerTapEnd = true;
        stopTimer(m_twoFingerTouchTimer);
        m_twoFingerTouchTimer = startTimer(kTwoFingerTapWindowMs, &CTStageTouches::onTwoFingerTimer);
    }
    for (const TouchRef& touch : touches) {
        CTTouchInfo* info = infoForTouch(touch.get());
        if (info && info->isMouse()) {
            mouseEvent(StageInputSink::kMouseUp, *info);
            // Only a count of exactly 2 sends a double click, so a third quick tap sends no other.
            if (touch->tapCount == 2 && m_sink) {
                const StagePoint p = moviePointForTouch(*info);
                m_sink->postDoubleClick(p.x, p.y);
            }
            m_mouseTouchInfo = nullptr;
        }
        // A nested call that ended the last touch leaves the rest to the
        // clearing below.
        if (m_didRecurseTouchesEnded && m_activeTouchCount <= 0)
            break;
        // The transform must end before this touch's info is removed, as its last update needs
        // both infos.
        if (info && info->isTransformGestureInput())
            endMultiTouchTransformGesture();
        else if (m_currentTransformGesture == kSwipeGesture)
            m_currentTransformGesture = 0;
        endInfoForTouch(*touch);
    }
    if (m_couldBeTwoFingerTapEnd && m_touchInfo.empty())
        postTwoFingerTap();
    // With no active touches left, any info still listed is dropped too, so the next sequence
    // starts empty.
    if (m_activeTouchCount <= 0) {
        m_activeTouchCount = 0;
        clearSequence();
    }
}

void CTStageTouches::endInfoForTouch(const host::UITouch& touch)
{
    auto found = std::find_if(m_touchInfo.begin(), m_touchInfo.end(),
                              [&](const std::unique_ptr<CTTouchInfo>& info) { return &info->touch() == &touch; });
    if (found == m_touchInfo.end())
        return;
    // Sending may run script that ends touches again: the info leaves the
    // list only after the send, found afresh.
    postTouch(**found);
    found = std::find_if(m_touchInfo.begin(), m_touchInfo.end(),
                         [&](const std::unique_ptr<CTTouchInfo>& info) { return &info->touch() == &touch; });
    if (found == m_touchInfo.end())
        return;
    // The pointer is cleared before the erase destroys the info it refers to.
    if (m_mouseTouchInfo == found->get())
        m_mouseTouchInfo = nullptr;
    m_touchInfo.erase(found);
}

void CTStageTouches::postTwoFingerTap()
{
    // The timer and flag are cleared before the post, so that a nested end can't send the same tap
    // again.
    stopTimer(m_twoFingerTouchTimer);
    m_couldBeTwoFingerTapEnd = false;
    GestureRecord record;
    record->type = "gestureTwoFingerTap";
    record->phase = kPhaseAll;
    record->isTransform = false;
    // The stored midpoint is used because the infos of both fingers are gone by now.
    const StagePoint p = wholeScaledPoint(m_twoFingerTap);
    record->x = static_cast<int32_t>(p.x);
    record->y = static_cast<int32_t>(p.y);
    if (m_sink)
        m_sink->postGestureEvent(*record);
}

void CTStageTouches::updateMultiTouchTransformGesture()
{
    // A transform needs its two touches; a new sequence may have dropped
    // them under a handler that ran script.
    if (m_touchInfo.size() < 2)
        return;
    // One record serves zoom, rotation and pan in turn, so a rotation event still carries the
    // scale that a zoom wrote just before it.
    GestureRecord record;
    const CTTouchInfo& info0 = *m_touchInfo[0];
    const CTTouchInfo& info1 = *m_touchInfo[1];
    m_gestureState.addTransform(CTTransform(info0, info1, m_geometry.boundsHeight()));
    record->isTransform = true;
    record->phase = CTGestureState::kUpdate;
    // The position comes from where the fingers started, not from where they are now; their
    // movement is reported in the values.
    const StagePoint p = wholeScaledPoint(midpoint(truncated(info0.initialPoint()), truncated(info1.initialPoint())));
    record->x = static_cast<int32_t>(p.x);
    record->y = static_cast<int32_t>(p.y);
    float value = 0;
    uint8_t stage = 0;
    if (m_gestureState.hasZoom(value, stage)) {
        record->type = "gestureZoom";
        record->scaleX = value;
        record->scaleY = value;
        record->phase = stage;
        if (m_sink)
            m_sink->postGestureEvent(*record);
    }
    if (m_gestureState.hasRotation(value, stage)) {
        record->type = "gestureRotate";
        record->rotation = value;
        record->phase = stage;
        if (m_sink)
            m_sink->postGestureEvent(*record);
    }
    StagePoint pan;
    if (m_gestureState.hasPan(pan, stage)) {
        record->type = "gesturePan";
        record->offsetX = static_cast<float>(pan.x);
        record->offsetY = static_cast<float>(pan.y);
        record->phase = stage;
        if (m_sink)
            m_sink->postGestureEvent(*record);
    }
}

void CTStageTouches::endMultiTouchTransformGesture()
{
    // The state is marked as ended before the last update, so that this update can report the end
    // phase.
    m_gestureState.end();
    updateMultiTouchTransformGesture();
    // Clearing the flag on both touches keeps the second finger's lift from ending the transform
    // again.
    for (const std::unique_ptr<CTTouchInfo>& info : m_touchInfo)
        info->setTransformGestureInput(false);
    m_currentTransformGesture = 0;
    m_couldBeTwoFingerTapBegin = false;
    // Without this, lifting both fingers quickly after a pinch would also count as a two-finger
    // tap.
    m_couldBeTwoFingerTapEnd = false;
}

void CTStageTouches::checkForSwipeGesture()
{
    const CTTouchInfo& info = *m_touchInfo[0];
    const StagePoint c = info.currentPoint();
    const StagePoint s = info.initialPoint();
    const double dx = c.x - s.x;
    const double dy = c.y - s.y;
    const double elapsed = info.touch().timestamp - info.initialTimeStamp();
    const auto adx = static_cast<float>(std::fabs(dx));
    const auto ady = static_cast<float>(std::fabs(dy));
    GestureRecord record;
    double v = 0;
    // A swipe needs 64 along one axis and at most 32 across, in unscaled view points. From (100,
    // 100) to (30, 110) with timestamps 0.2 apart, dx is -70 and dy 10: the direction is -1 on x
    // and the velocity 350.
    if (adx >= kSwipeDistance && ady <= kSwipeDrift) {
        record->offsetX = dx > 0 ? 1.0F : -1.0F;
        record->offsetY = 0;
        v = dx / elapsed;
    } else if (adx <= kSwipeDrift && ady >= kSwipeDistance) {
        record->offsetX = 0;
        record->offsetY = dy > 0 ? 1.0F : -1.0F;
        v = dy / elapsed;
    } else {
        // Too short or too slanted, such as 70 by 40, sends nothing and leaves the swipe open for
        // the next move.
        return;
    }
    record->velocity = std::fabs(v);
    m_couldBeTwoFingerTapBegin = false;
    stopTimer(m_twoFingerTouchTimer);
    // The mark stands only around the post and keeps a nested move from starting a transform
    // meanwhile.
    m_currentTransformGesture = kSwipeGesture;
    record->isTransform = true;
    record->type = "gestureSwipe";
    record->scaleX = 1.0F;
    record->scaleY = 1.0F;
    const StagePoint p = wholeScaledPoint(s);
    record->x = static_cast<int32_t>(p.x);
    record->y = static_cast<int32_t>(p.y);
    record->phase = kPhaseAll;
    if (m_sink)
        m_sink->postGestureEvent(*record);
    // One swipe per sequence: later moves of this finger are no longer tested.
    m_couldBeSwipe = false;
    m_currentTransformGesture = 0;
}

int32_t CTStageTouches::startTimer(uint32_t delayMs, host::RunLoop::Callback fired)
{
    return m_loop.addTimer(delayMs, fired, this);
}

// The caller's variable is zeroed through the reference, so stopping twice does nothing more.
void CTStageTouches::stopTimer(int32_t& timer)
{
    if (timer == 0)
        return;
    m_loop.removeTimer(timer);
    timer = 0;
}

void CTStageTouches::onTwoFingerTimer(void* self)
{
    static_cast<CTStageTouches*>(self)->twoFingerTouchTimerDidFire();
}

void CTStageTouches::onHoverTimer(void* self)
{
    static_cast<CTStageTouches*>(self)->hoverTimerDidFire();
}

void CTStageTouches::twoFingerTouchTimerDidFire()
{
    // Loop timers repeat, so the handler removes its own to fire only once.
    stopTimer(m_twoFingerTouchTimer);
    m_couldBeTwoFingerTapBegin = false;
    m_couldBeTwoFingerTapEnd = false;
}

void CTStageTouches::hoverTimerDidFire()
{
    stopTimer(m_hoverTimer);
    // The touch keeps its mouse flag: its moves and end still go out as
    // the mouse's.
    if (m_mouseTouchInfo && m_delegate)
        m_delegate->touchDidHover(m_mouseTouchInfo->touch());
    // No mouse down follows a hover: with the timer gone, the end of the touch skips the late
    // press.
    m_mouseTouchInfo = nullptr;
}

} // namespace vyr
