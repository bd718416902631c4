#pragma once

#include <cstdint>

namespace fontengine {

// The points of the twilight zone or of one level of the glyph zone. The
// arrays live in the scaler's areas; a component's zone points into its
// parent's arrays just past the parent's points.
struct PointZone {
    int32_t* x;
    int32_t* y;
    int32_t* originalX;
    int32_t* originalY;
    int32_t* unscaledX;
    int32_t* unscaledY;
    uint8_t* onCurve;
    int16_t* contourStarts;
    int16_t* contourEnds;
    uint8_t* touched;
    uint8_t* contourFlags;
    int16_t contourCount;
    uint16_t pointCount;
};

} // namespace fontengine
