/*
 * Stores the fill's matrix in affine or perspective form; each setter picks the form through
 * projective and marks the cached texture matrix stale.
 */
#include "player/gpu/renderer/GpuBitmapFill.h"

#include <algorithm>

namespace coreplayer {

void GpuBitmapFill::setMatrix(const MATRIX& value)
{
    constexpr float kFixedOne = 1.0f / 65536.0f;
    // Only a to d are 16.16: 0x18000 becomes 1.5, while a tx of 100 stays 100.
    const float values[6] = {static_cast<float>(value.a) * kFixedOne, static_cast<float>(value.b) * kFixedOne,
                             static_cast<float>(value.c) * kFixedOne, static_cast<float>(value.d) * kFixedOne,
                             static_cast<float>(value.tx), static_cast<float>(value.ty)};
    setFloatMatrix(values);
}

void GpuBitmapFill::setFloatMatrix(const float* values)
{
    std::copy_n(values, 6, matrix);
    projective = 0;
    textureMatrixCached = 0;
}

void GpuBitmapFill::setMatrix4(const float* values)
{
    std::copy_n(values, 16, matrix4);
    projective = 1;
    textureMatrixCached = 0;
}

// Shares matrix4 with setMatrix4, so caching overwrites a perspective matrix stored there;
// projective is left alone.
void GpuBitmapFill::cacheTextureMatrix(const float* values)
{
    std::copy_n(values, 16, matrix4);
    textureMatrixCached = 1;
}

} // namespace coreplayer
