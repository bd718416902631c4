#pragma once

// The stage view's touches: one touch info per live touch, the first touch
// of a sequence emulating the mouse, every touch sent as a touch record at
// each phase, and the gestures recognised from them (two-finger tap, zoom,
// rotate, pan, swipe). Everything runs on the main thread; the end handler
// may be entered again while script runs under it.

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "host/runloop/RunLoop.h"
#include "host/uikit/UITouch.h"
#include "platform/ios/stage/CTGestureState.h"
#include "platform/ios/stage/CTTouchInfo.h"
#include "platform/ios/stage/StageInputSink.h"
#include "platform/ios/stage/StagePoint.h"

namespace vyr {

class CTStageTouches {
public:
    // What the touches need of the stage view that holds them.
    class Geometry : public CTTouchInfo::View {
    public:
        // View points to player pixels.
        virtual StagePoint scaledPoint(StagePoint viewPoint) = 0;
        // The view's bounds height in points.
        virtual double boundsHeight() = 0;

    protected:
        ~Geometry() = default;
    };
    // Decides whether a first touch may hover instead of pressing.
    class HoverDelegate {
    public:
        virtual bool touchMayHover(const host::UITouch& touch) = 0;
        virtual void touchDidHover(const host::UITouch& touch) = 0;

    protected:
        ~HoverDelegate() = default;
    };

    using TouchRef = std::shared_ptr<const host::UITouch>;
    using Touches = host::UITouchList;
    static constexpr uint32_t kTwoFingerTapWindowMs = 500;
    static constexpr uint32_t kHoverDelayMs = 750;
    // _currentTransformGesture while a swipe is delivered.
    static constexpr int32_t kSwipeGesture = 8;

    // The loop runs the two-finger and hover timers; both outlive this.
    CTStageTouches(Geometry& geometry, host::RunLoop& loop);
    ~CTStageTouches();
    CTStageTouches(const CTStageTouches&) = delete;
    CTStageTouches& operator=(const CTStageTouches&) = delete;

    // Null sends nothing: the view has no player.
    void setSink(StageInputSink* sink) { m_sink = sink; }
    void setDelegate(HoverDelegate* delegate) { m_delegate = delegate; }

    // touchesOnView: how many of the event's touches lie on the view; when
    // all are new, a new sequence starts.
    void touchesBegan(const Touches& touches, size_t touchesOnView);
    void touchesMoved(const Touches& touches);
    void touchesEnded(const Touches& touches);
    void touchesCancelled(const Touches& touches) { touchesEnded(touches); }

    int64_t activeTouchCount() const { return m_activeTouchCount; }
    int64_t touchesEndedRecursionDepth() const { return m_touchesEndedRecursionDepth; }
    size_t trackedCount() const { return m_touchInfo.size(); }

private:
    CTTouchInfo* infoForTouch(const host::UITouch* touch) const;
    StagePoint moviePointForTouch(const CTTouchInfo& info);
    // The view point truncated, scaled, and truncated again.
    StagePoint wholeScaledPoint(StagePoint viewPoint);
    void mouseEvent(int32_t kind, const CTTouchInfo& info);
    void postTouch(CTTouchInfo& info);
    void beginTouch(const TouchRef& touch);
    void endInfoForTouch(const host::UITouch& touch);
    void clearSequence();
    void endTouchesLocked(const Touches& touches);
    void postTwoFingerTap();

    void updateMultiTouchTransformGesture();
    void endMultiTouchTransformGesture();
    void checkForSwipeGesture();
    void maybeStartTransform();

    // One-shot timers over the loop's repeating ones; 0 when none runs.
    int32_t startTimer(uint32_t delayMs, host::RunLoop::Callback fired);
    void stopTimer(int32_t& timer);
    static void onTwoFingerTimer(void* self);
    static void onHoverTimer(void* self);
    void twoFingerTouchTimerDidFire();
    void hoverTimerDidFire();

    Geometry& m_geometry;
    host::RunLoop& m_loop;
    StageInputSink* m_sink = nullptr;
    HoverDelegate* m_delegate = nullptr;
    std::vector<std::unique_ptr<CTTouchInfo>> m_touchInfo;
    CTTouchInfo* m_mouseTouchInfo = nullptr;
    int32_t m_hoverTimer = 0;
    int32_t m_twoFingerTouchTimer = 0;
    std::recursive_mutex m_touchesSyncLock;
    int64_t m_activeTouchCount = 0;
    int64_t m_touchesEndedRecursionDepth = -1;
    bool m_didRecurseTouchesEnded = false;
    bool m_couldBeTwoFingerTapBegin = false;
    bool m_couldBeTwoFingerTapEnd = false;
    bool m_couldBeSwipe = false;
    StagePoint m_twoFingerTap;
    int32_t m_currentTransformGesture = 0;
    CTGestureState m_gestureState;
};

} // namespace vyr
