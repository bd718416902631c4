#pragma once

// A fill of up to 16 colour stops sampled from a ramp texture. The ramp is
// keyed by a hash of what changes its texels, so gradients that differ only
// in where their stops lie or how they spread share one.

#include <cstdint>

#include "player/geom/Matrix.h"
#include "player/gpu/renderer/GpuFillStyle.h"

namespace coreplayer {

class GpuGradientFill : public GpuFillStyle {
public:
    enum Type : int32_t { kLinear = 0, kRadial = 1, kFocal = 2 };
    enum Spread : int32_t { kPad = 0, kRepeat = 1, kReflect = 2 };
    enum Interpolation : int32_t { kRgb = 0, kLinearRgb = 1 };
    static constexpr int32_t kMaxStops = 16;
    static constexpr float kFocalLimit = 0.9765625f;

    explicit GpuGradientFill(Type type) : GpuFillStyle(kGradient), type(type) { rehash(); }

    // Stops past the 16th are dropped.
    void setStops(int32_t n, const uint32_t* argb, const uint8_t* stopRatios);
    void setSpread(int32_t value);
    void setInterpolation(int32_t value);
    void setFocal(float value);
    // From a 16.16 record in gradient units; a to d stay in 16.16 units.
    void setMatrix(const MATRIX& value);

    const Type type;
    int32_t spread = kPad;
    int32_t interpolation = kRgb;
    float focal = 0;
    int32_t count = 0;
    uint8_t ratios[kMaxStops] = {};
    uint32_t colors[kMaxStops] = {};
    uint32_t rampHash = 0;
    float matrix[6] = {};

protected:
    void rehash();
    void takeTranslucencyFromColors();
};

} // namespace coreplayer
