#pragma once

// A gradient fill of a morph shape: stops and matrix between their start
// and end values, worked out once per ratio.

#include <cstdint>

#include "player/geom/Matrix.h"
#include "player/gpu/renderer/GpuGradientFill.h"

namespace coreplayer {

class GpuMorphGradientFill : public GpuGradientFill {
public:
    explicit GpuMorphGradientFill(Type type) : GpuGradientFill(type) {}

    // Stops past the 16th are dropped; the fill's own stops follow at the
    // next update.
    void setStops(int32_t n, const uint32_t* startArgb, const uint8_t* startStopRatios, const uint32_t* endArgb,
                  const uint8_t* endStopRatios);
    void setMatrices(const MATRIX& start, const MATRIX& end);
    void update(float ratio) override;

    int32_t stopCount = 0;
    uint32_t startColors[kMaxStops] = {};
    uint32_t endColors[kMaxStops] = {};
    uint8_t startRatios[kMaxStops] = {};
    uint8_t endRatios[kMaxStops] = {};
    MATRIX startMatrix;
    MATRIX endMatrix;
    float lastRatio = -1.0f;
};

} // namespace coreplayer
