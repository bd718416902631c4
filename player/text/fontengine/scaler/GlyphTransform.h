#pragma once

#include <cstdint>

namespace fontengine {

// Em units to device pixels, all 16.16: device x = a·x + c·y + tx, device
// y = b·x + d·y + ty. a..d are pixels per em; tx, ty the pen position.
struct GlyphTransform {
    int32_t a = 0, b = 0, c = 0, d = 0, tx = 0, ty = 0;
};

} // namespace fontengine
