#pragma once

#include <cstdint>

namespace fontengine {

struct PointZone;

// The strengths of one emboldening, 16.16 pixels: sx as the run stores it
// (negated), sy for the y shifts.
struct EmboldenStrength {
    int32_t sx = 0, sy = 0;
    bool truncateY = false; // whole-pixel y shifts for a grid-fitted glyph
};

// Shifts the edges of every contour outward (for the usual winding) by the
// strengths and adds each segment's cross product to the momentum, whose
// sign tells afterwards which way the outline winds. Coordinates 16.16, y up.
void emboldenOutline(PointZone* zone, int32_t contours, const EmboldenStrength& strength, int64_t* momentum);

} // namespace fontengine
