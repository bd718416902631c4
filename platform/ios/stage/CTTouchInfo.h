#pragma once

// One live touch of the stage view: where and when it began, its touch
// point id, and the touch record the player's touch dispatch reads.

#include <cstdint>
#include <memory>

#include "host/uikit/AffineTransform.h"
#include "host/uikit/UITouch.h"
#include "platform/ios/stage/StagePoint.h"
#include "player/core/player/PointerInput.h"

namespace vyr {

class CTTouchInfo {
public:
    // The view the touch lies on, as its points need it: the view's
    // transform now. A view that never turns keeps the identity.
    class View {
    public:
        virtual host::AffineTransform viewTransform() { return {}; }

    protected:
        ~View() = default;
    };

    // Takes the next id of the process-wide count, which starts at 0 and is
    // never reset. The info holds the touch; the view outlives the info.
    CTTouchInfo(std::shared_ptr<const host::UITouch> touch, View& view);

    const host::UITouch& touch() const { return *m_touch; }
    int32_t id() const { return m_id; }
    StagePoint initialPoint() const { return m_initialPoint; }
    double initialTimeStamp() const { return m_initialTimeStamp; }
    // In view points, in the view's frame as it was when the touch began,
    // so that the view turning under a touch does not move the touch.
    StagePoint currentPoint() const;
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
    View& m_view;
    host::AffineTransform m_initialViewTransform;
    StagePoint m_initialPoint;
    double m_initialTimeStamp;
    int32_t m_id;
    coreplayer::TouchEventData m_data;
    bool m_isTransformGestureInput = false;
    bool m_isMouse = false;
};

} // namespace vyr
