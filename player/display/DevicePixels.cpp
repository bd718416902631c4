/*
 * Divides a rectangle by the factor, minimum sides rounded down and maximum sides up, negative
 * ones included: with factor 4, -5..5 becomes -2..2, where plain division gives -1..1.
 */
#include "player/display/DevicePixels.h"

namespace coreplayer {

SRECT devicePixels(SRECT rect, int32_t factor)
{
    if (rect.isEmpty() || factor <= 1)
        return rect;
    rect.xmin = rect.xmin >= 0 ? rect.xmin / factor : -((-rect.xmin + factor - 1) / factor);
    rect.ymin = rect.ymin >= 0 ? rect.ymin / factor : -((-rect.ymin + factor - 1) / factor);
    rect.xmax = rect.xmax >= 0 ? (rect.xmax + factor - 1) / factor : -(-rect.xmax / factor);
    rect.ymax = rect.ymax >= 0 ? (rect.ymax + factor - 1) / factor : -(-rect.ymax / factor);
    return rect;
}

} // namespace coreplayer
