#pragma once

// A bitmap fill of a morph shape, its matrix between the start and end
// records.

#include "player/geom/Matrix.h"
#include "player/gpu/renderer/GpuBitmapFill.h"

namespace coreplayer {

class GpuMorphBitmapFill : public GpuBitmapFill {
public:
    // Both 16.16 records; the fill starts at start.
    void setMatrices(const MATRIX& start, const MATRIX& end);
    void update(float ratio) override;

    MATRIX startMatrix;
    MATRIX endMatrix;
};

// Each element of two 16.16 records at t (16.16).
MATRIX morphMatrixBetween(const MATRIX& start, const MATRIX& end, int64_t t);

} // namespace coreplayer
