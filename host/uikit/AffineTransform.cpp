/*
 * Builds, joins, inverts and applies 2D affine transforms as plain values; applyToRect sends each
 * corner through apply.
 */
#include "host/uikit/AffineTransform.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace host {

AffineTransform AffineTransform::rotation(double radians)
{
    const double cosine = std::cos(radians);
    const double sine = std::sin(radians);
    return {cosine, sine, -sine, cosine, 0, 0};
}

AffineTransform AffineTransform::then(const AffineTransform& next) const
{
    // Points act as row vectors, so this is this matrix times next's; this translation passes
    // through next's linear part before next's own is added.
    return {a * next.a + b * next.c,
            a * next.b + b * next.d,
            c * next.a + d * next.c,
            c * next.b + d * next.d,
            tx * next.a + ty * next.c + next.tx,
            tx * next.b + ty * next.d + next.ty};
}

AffineTransform AffineTransform::inverted() const
{
    const double determinant = a * d - b * c;
    // Only an exact zero is caught; a determinant close to zero still divides.
    if (determinant == 0)
        return *this;
    return {d / determinant,
            -b / determinant,
            -c / determinant,
            a / determinant,
            (c * ty - d * tx) / determinant,
            (b * tx - a * ty) / determinant};
}

void AffineTransform::apply(double& x, double& y) const
{
    // The y line needs the old x, which the line before it overwrites.
    const double px = x;
    x = a * px + c * y + tx;
    y = b * px + d * y + ty;
}

ViewRect AffineTransform::applyToRect(const ViewRect& rect) const
{
    // Any corner can become the extreme one: a quarter turn sends (0, 0, 2, 1) to about (-1, 0, 1,
    // 2).
    double xs[4] = {rect.x, rect.x + rect.width, rect.x, rect.x + rect.width};
    double ys[4] = {rect.y, rect.y, rect.y + rect.height, rect.y + rect.height};
    for (int i = 0; i < 4; ++i)
        apply(xs[i], ys[i]);
    const auto [left, right] = std::minmax_element(std::begin(xs), std::end(xs));
    const auto [top, bottom] = std::minmax_element(std::begin(ys), std::end(ys));
    return {*left, *top, *right - *left, *bottom - *top};
}

} // namespace host
