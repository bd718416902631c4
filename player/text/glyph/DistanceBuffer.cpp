/*
 * Allocates a grid of samples and marks each as far outside, returning null instead of throwing
 * when memory runs out.
 */
#include "player/text/glyph/DistanceBuffer.h"

#include <algorithm>
#include <new>

namespace coreplayer {

std::unique_ptr<DistanceBuffer> DistanceBuffer::create(int32_t columns, int32_t rows)
{
    const size_t count = size_t(columns) * size_t(rows);
    std::unique_ptr<float[]> samples(new (std::nothrow) float[count]);
    if (!samples)
        return nullptr;
    // The array starts uninitialised, so this must precede any reading.
    std::fill_n(samples.get(), count, -kFar);
    return std::unique_ptr<DistanceBuffer>(new (std::nothrow) DistanceBuffer(columns, rows, std::move(samples)));
}

} // namespace coreplayer
