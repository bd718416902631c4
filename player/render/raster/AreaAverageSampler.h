#pragma once

// The sampler of smoothed bitmap fills drawn smaller than the bitmap: each
// output pixel averages every source pixel under its footprint, weighing
// the partly covered first and last columns and rows in 1/256 steps.

#include <cstdint>

#include "player/render/bitmap/WidePixel.h"
#include "player/render/raster/BitmapSamplers.h"

namespace coreplayer {

// Whether the fill's steps draw the bitmap smaller along either axis.
bool minifies(const BitmapSamplerRecord& record);

// A WideSampler: count pixels from position (16.16, advanced on return).
// A clipped fill clamps the footprint to the bitmap, a repeated one wraps
// it. Produces nothing when the steps do not minify.
void areaAverageSpan(const BitmapSamplerRecord& record, int32_t position[2], int32_t count, WidePixel* out);

} // namespace coreplayer
