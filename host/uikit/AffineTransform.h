#pragma once

// The affine transform a view carries, as the system keeps it: a point
// (x, y) goes to (a·x + c·y + tx, b·x + d·y + ty).

#include "host/uikit/ViewRect.h"

namespace host {

struct AffineTransform {
    double a = 1;
    double b = 0;
    double c = 0;
    double d = 1;
    double tx = 0;
    double ty = 0;

    static AffineTransform rotation(double radians);

    bool operator==(const AffineTransform&) const = default;
    // This transform, then next.
    AffineTransform then(const AffineTransform& next) const;
    // One that cannot be inverted comes back unchanged, as the system's does.
    AffineTransform inverted() const;
    void apply(double& x, double& y) const;
    // The smallest rectangle holding the transformed corners of rect.
    ViewRect applyToRect(const ViewRect& rect) const;
};

} // namespace host
