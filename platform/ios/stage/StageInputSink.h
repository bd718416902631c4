#pragma once

// Where the stage view's input goes: the player, whose entry points pass it
// to the player's view inside the entry guard. Points are player pixels.

#include <cstdint>

namespace coreplayer {
struct GestureEventData;
struct TouchEventData;
}

namespace vyr {

class StageInputSink {
public:
    // The kinds of postMouseEvent.
    static constexpr int32_t kMouseDown = 0;
    static constexpr int32_t kMouseUp = 1;
    static constexpr int32_t kMouseMove = 2;

    virtual void postMouseEvent(int32_t kind, double x, double y) = 0;
    virtual void postDoubleClick(double x, double y) = 0;
    virtual void postTouchEvent(coreplayer::TouchEventData& data) = 0;
    virtual void postGestureEvent(coreplayer::GestureEventData& data) = 0;

protected:
    ~StageInputSink() = default;
};

} // namespace vyr
