#pragma once

// One measurement of a two-finger transform: how far the line between the
// fingers turned, how much their distance changed and how far they moved,
// always against where the fingers first touched.

#include "platform/ios/stage/CTTouchInfo.h"
#include "platform/ios/stage/StagePoint.h"

namespace vyr {

class CTTransform {
public:
    // The identity: no turn, scale 1, no movement.
    CTTransform() = default;
    // viewHeight: the stage view's bounds height in points.
    CTTransform(const CTTouchInfo& info0, const CTTouchInfo& info1, double viewHeight);

    // Degrees from the upward vertical towards the right of the direction
    // from the line's midpoint to p1 (points in view points, y down).
    static float angleOfLine(StagePoint p1, StagePoint p2, double viewHeight);
    // An angle difference brought into (-180, 180], so that a line turning
    // through the vertical does not jump by a whole turn.
    static float normalizedDegrees(float degrees);

    float rotation() const { return m_rotation; }
    float scale() const { return m_scale; }
    float zoomDistance() const { return m_zoomDistance; }
    StagePoint translation() const { return m_translation; }
    float absoluteTranslation() const { return m_absoluteTranslation; }

private:
    float m_rotation = 0;
    float m_scale = 1;
    float m_zoomDistance = 0;
    StagePoint m_translation;
    float m_absoluteTranslation = 0;
};

} // namespace vyr
