#pragma once

// A fill that paints a texture source through a matrix from its pixels to
// the shape's twips, or through a 4 x 4 matrix when the texture is placed
// in perspective.

#include <cstdint>

#include "player/geom/Matrix.h"
#include "player/gpu/renderer/GpuFillStyle.h"

namespace coreplayer {

class GPUTextureSource;

class GpuBitmapFill : public GpuFillStyle {
public:
    GpuBitmapFill() : GpuFillStyle(kBitmap) {}

    // From a 16.16 record.
    void setMatrix(const MATRIX& value);
    // a, b, c, d, tx, ty.
    void setFloatMatrix(const float* values);
    void setMatrix4(const float* values);
    // The texture matrix the renderer worked out for this fill, kept until
    // the fill's matrix changes.
    void cacheTextureMatrix(const float* values);

    GPUTextureSource* bitmap = nullptr;
    int32_t repeat = 0;
    uint8_t smooth = 0;
    uint8_t projective = 0;
    uint8_t textureMatrixCached = 0;
    uint8_t perVertexUvt = 0;
    float matrix[6] = {};
    float matrix4[16] = {};
};

} // namespace coreplayer
