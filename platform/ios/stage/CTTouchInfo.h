#pragma once

// One live touch of the stage view: where and when it began, its touch
// point id, and the touch record the player's touch dispatch reads.

#include <cstdint>
#include <memory>

#include "platform/host/uikit/UITouch.h"
#include "platform/ios/stage/StagePoint.h"
#include "player/core/player/PointerInput.h"

namespace vyr {

class CTTouchInfo {
public:
    // Takes the next id of the process-wide count, which starts at 0 and is
    // never reset. The info holds the touch.
    explicit CTTouchInfo(std::shared_ptr<const host::UITouch> touch);

    const host::UITouch& touch() const { return *m_touch; }
    int32_t id() const { return m_id; }
    StagePoint initialPoint() const { return m_initialPoint; }
    double initialTimeStamp() const { return m_initialTimeStamp; }
    // In view points.
    StagePoint currentPoint() const { return {m_touch->x, m_touch->y}; }
    float motionDistance() const;
    double initialDistanceToTouchWithInfo(const CTTouchInfo& other) const;

    // The record rebuilt for the touch's current phase, at the point (player
    // pixels); valid until the next call.
    coreplayer::TouchEventData& currentTouchEventData(StagePoint moviePoint);

    bool isMouse() const { return m_isMouse; }
    void setMouse(bool mouse) { m_isMouse = mouse; }
    bool isTransformGestureInput() const { return m_isTransformGestureInput; }
    void setTransformGestureInput(bool input) { m_isTransformGestureInput = input; }

private:
    std::shared_ptr<const host::UITouch> m_touch;
    StagePoint m_initialPoint;
    double m_initialTimeStamp;
    int32_t m_id;
    coreplayer::TouchEventData m_data;
    bool m_isTransformGestureInput = false;
    bool m_isMouse = false;
};

} // namespace vyr
