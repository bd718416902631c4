#pragma once

// A straight segment or quadratic curve. A straight one keeps its control
// point at the midpoint of its anchors so that curve operations need not
// tell the two apart.

#include <cstdint>

#include "player/geom/SPoint.h"

namespace coreplayer {

struct CURVE {
    SPOINT anchor1;
    SPOINT control;
    SPOINT anchor2;
    uint8_t isLine = 0;
};

} // namespace coreplayer
