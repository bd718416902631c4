#pragma once

// What a display object drawn with a 3D transform keeps of its projection:
// the outline after perspective projection and clipping. A cached surface
// moved by whole pixels moves the outline with it.

#include <cstdint>

namespace coreplayer {

struct Display3DTarget {
    static constexpr int32_t kMaxOutlinePoints = 10;

    // Moves x and y of the valid outline points; z and w stay.
    void offsetOutline(int32_t dx, int32_t dy);

    // x, y, z, w of each point.
    float outlinePoints[kMaxOutlinePoints][4] = {};
    uint8_t outlineCount = 0;
};

} // namespace coreplayer
