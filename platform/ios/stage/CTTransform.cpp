/*
 * Turns two tracked touches into one measurement by comparing the line between their starting
 * points with the line between their current ones. Angles are subtracted and folded, and lengths
 * are divided for the scale and subtracted for the zoom distance. Each axis of the translation is
 * taken from one finger, chosen separately.
 */
#include "platform/ios/stage/CTTransform.h"

#include <cmath>

namespace vyr {

namespace {

// 180 / 3.1415926535, not 180 / pi: the angles content sees were always
// measured with it.
constexpr double kDegreesPerRadian = 57.29577951471995;

float distance(StagePoint a, StagePoint b)
{
    const auto dx = static_cast<float>(b.x - a.x);
    const auto dy = static_cast<float>(b.y - a.y);
    return std::sqrt(dx * dx + dy * dy);
}

// The larger movement in the direction the first finger moved.
double leadingMovement(double a, double b)
{
    // The sign of a decides: -5 and -8 give -8, 4 and 9 give 9, while opposed fingers at -5 and 3
    // keep -5.
    return (a < 0 && a < b) || (a >= 0 && a > b) ? a : b;
}

} // namespace

float CTTransform::angleOfLine(StagePoint p1, StagePoint p2, double viewHeight)
{
    const double y1 = viewHeight - p1.y;
    const double y2 = viewHeight - p2.y;
    const double mx = (p1.x + p2.x) * 0.5;
    const double my = (y1 + y2) * 0.5;
    // With x as the first argument the angle is 0 when p1 is straight above p2 and 90 when it is
    // directly to the right.
    return static_cast<float>(std::atan2(p1.x - mx, y1 - my) * kDegreesPerRadian);
}

float CTTransform::normalizedDegrees(float degrees)
{
    // fmod keeps the sign, so one correction is enough: 350 becomes -10 and -180 becomes 180.
    float angle = std::fmod(degrees, 360.0F);
    if (angle <= -180.0F)
        angle += 360.0F;
    else if (angle > 180.0F)
        angle -= 360.0F;
    return angle;
}

CTTransform::CTTransform(const CTTouchInfo& info0, const CTTouchInfo& info1, double viewHeight)
{
    const StagePoint current0 = info0.currentPoint();
    const StagePoint current1 = info1.currentPoint();
    const StagePoint initial0 = info0.initialPoint();
    const StagePoint initial1 = info1.initialPoint();
    m_rotation = normalizedDegrees(angleOfLine(current0, current1, viewHeight) -
                                   angleOfLine(initial0, initial1, viewHeight));
    const float d0 = distance(initial0, initial1);
    const float d1 = distance(current0, current1);
    m_scale = d1 / d0;
    m_zoomDistance = d1 - d0;
    m_translation = {leadingMovement(current0.x - initial0.x, current1.x - initial1.x),
                     leadingMovement(current0.y - initial0.y, current1.y - initial1.y)};
    m_absoluteTranslation =
        static_cast<float>(std::sqrt(m_translation.x * m_translation.x + m_translation.y * m_translation.y));
}

} // namespace vyr
