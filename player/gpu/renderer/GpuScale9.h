#pragma once

// The scale-9 grid of an object being drawn, as its vertex program takes
// it: the inner rectangle, the matrix of each of the nine cells, the matrix
// into the grid's space and the one out of it to the target.

#include <cstdint>

#include "player/geom/Matrix.h"

namespace coreplayer {

struct GpuScale9 {
    int32_t innerXmin = 0;
    int32_t innerYmin = 0;
    int32_t innerXmax = 0;
    int32_t innerYmax = 0;
    MATRIX slices[9];
    MATRIX toRoot;
    MATRIX composite;
};

} // namespace coreplayer
