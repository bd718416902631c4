/*
 * Keeps two scales and their product in step: setComponent recomputes the product as soon as
 * either scale changes, and scale, unscale and unscaleRect convert by that product alone.
 */
#include "player/render/bitmap/ScaleFactors.h"

#include <cmath>

namespace coreplayer {

void ScaleFactors::reset()
{
    *this = ScaleFactors();
}

ScaleFactors& ScaleFactors::resetAndGet()
{
    reset();
    return *this;
}

bool ScaleFactors::setComponent(int32_t axis, float value)
{
    // The test is written as not above zero so that a NaN is refused along with zero and negative
    // values, which unscale could not sensibly divide by.
    if ((axis != 0 && axis != 1) || !(value > 0.0f))
        return false;
    float& component = axis == 0 ? m_x : m_y;
    if (component == value)
        return false;
    component = value;
    m_product = m_x * m_y;
    return true;
}

float ScaleFactors::component(uint32_t index) const
{
    switch (index) {
    case 0:
        return m_x;
    case 1:
        return m_y;
    case 2:
        return m_product;
    default:
        return 0.0f;
    }
}

int32_t ScaleFactors::scale(int32_t n) const
{
    return int32_t(std::lrintf(float(n) * m_product));
}

int32_t ScaleFactors::unscale(int32_t n) const
{
    return int32_t(std::lrintf(float(n) / m_product));
}

SRECT ScaleFactors::unscaleRect(const SRECT& r) const
{
    return SRECT{unscale(r.xmin), unscale(r.xmax), unscale(r.ymin), unscale(r.ymax)};
}

bool ScaleFactors::differs(const ScaleFactors& other) const
{
    return m_x != other.m_x || m_y != other.m_y;
}

} // namespace coreplayer
