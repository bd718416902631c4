#pragma once

// One row of a font's anti-aliasing cutoffs, and the per-glyph copy that
// carries the cutoffs interpolated by size and moved by thickness and sharpness.

#include <cstdint>

namespace coreplayer {

struct CSMEntry {
    static constexpr int32_t kDark = 0;
    static constexpr int32_t kLight = 1;

    float fontSize = 0;
    int32_t colorType = kDark;
    float insideCutoff = 0;
    float outsideCutoff = 0;
    float one = 1.0f;
    float effectiveInside = 0;
    float effectiveOutside = 0;

    // The row used when no table yields one.
    static const CSMEntry kFallback;

    // Cutoffs at the pixel size between the bracketing rows (either may be
    // null, not both), moved by the object's thickness and sharpness.
    static CSMEntry interpolate(float thickness, float sharpness, const CSMEntry* lower, const CSMEntry* upper,
                                float size);
};

} // namespace coreplayer
