#pragma once

// One piece of a fill between two edges over one column of the sweep, with
// vertical left and right sides. Pieces of successive columns that continue
// each other are linked into chains.

#include <cstdint>

namespace coreplayer {

struct GpuTrapezoid {
    static constexpr uint32_t kNone = 0xffffffff;
    static constexpr uint16_t kNoVertex = 0xffff;

    int32_t xLeft = 0;
    int32_t yUpperLeft = 0;
    int32_t xRight = 0;
    int32_t yUpperRight = 0;
    int32_t yLowerRight = 0;
    int32_t yLowerLeft = 0;
    uint32_t prev = kNone;
    uint32_t next = kNone;
    // Edge indices; upper has the smaller y.
    uint32_t lowerEdge = 0;
    uint32_t upperEdge = 0;
    uint16_t firstVertex = kNoVertex;
};

} // namespace coreplayer
