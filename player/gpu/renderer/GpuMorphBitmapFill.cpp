/*
 * Interpolates a bitmap fill's matrix, element by element, and hands each result to the base
 * class's setMatrix. morphMatrixBetween keeps no state and serves the gradient morph too.
 */
#include "player/gpu/renderer/GpuMorphBitmapFill.h"

#include "player/gpu/renderer/MorphChannel.h"

namespace coreplayer {

void GpuMorphBitmapFill::setMatrices(const MATRIX& start, const MATRIX& end)
{
    startMatrix = start;
    endMatrix = end;
    setMatrix(start);
}

void GpuMorphBitmapFill::update(float ratio)
{
    // t is 16.16, so ratio 0.5 is 32768 and an element going from 65536 to 131072 comes out as
    // 98304.
    setMatrix(morphMatrixBetween(startMatrix, endMatrix, morph_channel::truncatedRatio(ratio)));
}

MATRIX morphMatrixBetween(const MATRIX& start, const MATRIX& end, int64_t t)
{
    using morph_channel::between;
    MATRIX out;
    out.a = static_cast<int32_t>(between(start.a, end.a, t));
    out.b = static_cast<int32_t>(between(start.b, end.b, t));
    out.c = static_cast<int32_t>(between(start.c, end.c, t));
    out.d = static_cast<int32_t>(between(start.d, end.d, t));
    out.tx = static_cast<int32_t>(between(start.tx, end.tx, t));
    out.ty = static_cast<int32_t>(between(start.ty, end.ty, t));
    return out;
}

} // namespace coreplayer
