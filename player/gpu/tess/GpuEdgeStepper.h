#pragma once

// Walks a curve in 8 equal parameter steps by forward differences, in 24.8
// fixed point: the chords the intersection tests compare.

#include <cstdint>

namespace coreplayer {

struct GpuEdge;

class GpuEdgeStepper {
public:
    static constexpr int kSteps = 8;

    explicit GpuEdgeStepper(const GpuEdge& edge);

    int index() const { return m_index; }
    bool finished() const { return m_index >= kSteps; }
    // The current chord runs from the current point to the next.
    int64_t x() const { return m_x; }
    int64_t y() const { return m_y; }
    int64_t nextX() const { return m_nextX; }
    int64_t nextY() const { return m_nextY; }
    void advance();

private:
    int64_t m_x, m_y;
    int64_t m_nextX, m_nextY;
    int64_t m_dx, m_dy;
    int64_t m_ddx, m_ddy;
    int m_index = 0;
};

} // namespace coreplayer
