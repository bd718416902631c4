/*
 * Works out the duration, end transform and end bounds of one rotation, all in the constructor.
 * The orientations become angles, and their difference, a multiple of 90 from -270 to 270, selects
 * the case in the later steps. The status bar frames are turned first because both calculations
 * read their heights. The view is read here; its own transform and bounds are not set.
 */
#include "platform/ios/app/CTViewRotationContext.h"

#include <cmath>
#include <numbers>

namespace vyr {

namespace {

double radians(double degrees)
{
    return degrees * std::numbers::pi / 180;
}

// The rectangle turned as the system turns one: the box of its corners.
CTViewRotationContext::Rect turned(const CTViewRotationContext::Rect& rect, int32_t degrees)
{
    return host::AffineTransform::rotation(radians(degrees)).applyToRect(rect);
}

// 270 one way ends where 90 the other way does, so going from 270 to 0, a delta of -270, is still
// a quarter turn.
bool isQuarterTurn(int32_t delta)
{
    return delta == 90 || delta == -90 || delta == 270 || delta == -270;
}

} // namespace

int32_t CTViewRotationContext::angleOf(int64_t orientation)
{
    switch (orientation) {
    case 2: return 180;
    case 3: return 90;
    case 4: return 270;
    default: return 0;
    }
}

CTViewRotationContext::CTViewRotationContext(host::UIView& view, int64_t beforeOrientation, int64_t afterOrientation,
                                             const Rect& beforeStatusBarFrame, const Rect& afterStatusBarFrame,
                                             double statusBarTurnSeconds)
    : m_view(view),
      m_beforeOrientation(beforeOrientation),
      m_afterOrientation(afterOrientation),
      m_beforeStatusBarFrame(turned(beforeStatusBarFrame, angleOf(beforeOrientation))),
      m_afterStatusBarFrame(turned(afterStatusBarFrame, angleOf(afterOrientation))),
      m_rotationDelta(angleOf(afterOrientation) - angleOf(beforeOrientation))
{
    // A half turn lasts as long as two quarters: 0.3 seconds a quarter gives 0.6.
    if (isQuarterTurn(m_rotationDelta))
        m_rotationTime = statusBarTurnSeconds;
    else if (m_rotationDelta == 180 || m_rotationDelta == -180)
        m_rotationTime = 2 * statusBarTurnSeconds;
    else
        m_rotationTime = 0;
    calcBoundsRects();
    calcRotationTransforms();
}

// A quarter turn swaps the view's sides, the status bar's room moving from
// one side to the other.
void CTViewRotationContext::calcBoundsRects()
{
    const Rect& bounds = m_view.bounds();
    if (m_rotationDelta == 0 || m_rotationDelta == 180 || m_rotationDelta == -180) {
        m_newBounds = bounds;
        return;
    }
    // With 20-point bars a 320 by 460 view becomes 480 by 300: one side regains the old bar's
    // room, the other gives up the new bar's.
    if (isQuarterTurn(m_rotationDelta))
        m_newBounds = {bounds.x, bounds.y, bounds.height + m_beforeStatusBarFrame.height,
                       bounds.width - m_afterStatusBarFrame.height};
}

void CTViewRotationContext::calcRotationTransforms()
{
    m_oldTransform = m_view.transform();
    const double before = m_beforeStatusBarFrame.height;
    const double after = m_afterStatusBarFrame.height;
    double degrees = 0;
    double tx = 0;
    double ty = 0;
    // A quarter turn shifts the view by half of each bar's height, since its size changes about
    // its centre: with 20-point bars a delta of 90 gives tx -10 and ty 10. A half turn keeps the
    // size and shifts by the whole bar, ty 20. A delta of 0 leaves the old transform as it is.
    switch (m_rotationDelta) {
    case 90:
    case -270: degrees = 90, tx = -before / 2, ty = after / 2; break;
    case 180: degrees = 180, ty = after; break;
    case 270:
    case -90: degrees = -90, tx = before / 2, ty = after / 2; break;
    case -180: degrees = -180, ty = after; break;
    default: break;
    }
    // Rotated, then translated in the rotated space.
    const host::AffineTransform translation{1, 0, 0, 1, tx, ty};
    m_newTransform = translation.then(host::AffineTransform::rotation(radians(degrees))).then(m_oldTransform);
}

} // namespace vyr
