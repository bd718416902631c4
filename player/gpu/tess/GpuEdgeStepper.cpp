#include "player/gpu/tess/GpuEdgeStepper.h"

#include "player/gpu/tess/GpuEdge.h"

namespace coreplayer {

namespace {

// With h = 1/8 the first difference is 2h (C - P0) + h^2 A and the second
// 2h^2 A, A = P0 - 2C + P1; scaled by 256 both are exact integers, so the
// eighth step lands on the second anchor.
int64_t firstDifference(int32_t p0, int32_t c, int32_t p1)
{
    int64_t a = int64_t(p0) - 2 * int64_t(c) + p1;
    return ((2 * 256 * (int64_t(c) - p0)) >> 3) + ((256 * a) >> 6);
}

int64_t secondDifference(int32_t p0, int32_t c, int32_t p1)
{
    int64_t a = int64_t(p0) - 2 * int64_t(c) + p1;
    return (2 * 256 * a) >> 6;
}

} // namespace

GpuEdgeStepper::GpuEdgeStepper(const GpuEdge& e)
    : m_x(int64_t(e.x0) * 256), m_y(int64_t(e.y0) * 256), m_dx(firstDifference(e.x0, e.cx, e.x1)),
      m_dy(firstDifference(e.y0, e.cy, e.y1)), m_ddx(secondDifference(e.x0, e.cx, e.x1)),
      m_ddy(secondDifference(e.y0, e.cy, e.y1))
{
    m_nextX = m_x + m_dx;
    m_nextY = m_y + m_dy;
}

void GpuEdgeStepper::advance()
{
    m_x = m_nextX;
    m_y = m_nextY;
    ++m_index;
    m_dx += m_ddx;
    m_dy += m_ddy;
    m_nextX += m_dx;
    m_nextY += m_dy;
}

} // namespace coreplayer
