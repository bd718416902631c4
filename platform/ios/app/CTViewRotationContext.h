#pragma once

// One rotation of a view that script asked for: from the orientation shown
// to the one asked for, how long it takes, the transform the view turns to
// and the bounds it takes once turned. The status bar's frames before and
// after are turned with their own orientations into the view's space, and
// their heights make room for the bar.

#include <cstdint>

#include "host/uikit/AffineTransform.h"
#include "host/uikit/UIView.h"

namespace vyr {

class CTViewRotationContext {
public:
    using Rect = host::UIView::Rect;

    // The view must outlive the context; statusBarTurnSeconds is how long
    // the status bar takes to turn a quarter.
    CTViewRotationContext(host::UIView& view, int64_t beforeOrientation, int64_t afterOrientation,
                          const Rect& beforeStatusBarFrame, const Rect& afterStatusBarFrame,
                          double statusBarTurnSeconds);

    host::UIView& view() const { return m_view; }
    int64_t beforeOrientation() const { return m_beforeOrientation; }
    int64_t afterOrientation() const { return m_afterOrientation; }
    const host::AffineTransform& oldTransform() const { return m_oldTransform; }
    const host::AffineTransform& newTransform() const { return m_newTransform; }
    const Rect& newBounds() const { return m_newBounds; }
    const Rect& beforeStatusBarFrame() const { return m_beforeStatusBarFrame; }
    const Rect& afterStatusBarFrame() const { return m_afterStatusBarFrame; }
    int32_t rotationDelta() const { return m_rotationDelta; }
    double rotationTime() const { return m_rotationTime; }

    // 0 portrait, 180 upside down, 90 and 270 the landscape orientations;
    // 0 for one outside 1 to 4.
    static int32_t angleOf(int64_t orientation);

private:
    void calcBoundsRects();
    void calcRotationTransforms();

    host::UIView& m_view;
    int64_t m_beforeOrientation;
    int64_t m_afterOrientation;
    host::AffineTransform m_oldTransform;
    host::AffineTransform m_newTransform;
    Rect m_newBounds;
    Rect m_beforeStatusBarFrame;
    Rect m_afterStatusBarFrame;
    int32_t m_rotationDelta;
    double m_rotationTime;
};

} // namespace vyr
