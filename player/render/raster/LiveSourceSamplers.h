#pragma once

// The samplers of bitmap fills over platform-backed cores, whose pixels a
// live source serves (a video plane, a camera): nearest only. Steps along a
// row read the covered part of the source's row once into the row cache of
// the painting band; other steps read pixel by pixel.

#include <cstdint>

#include "player/render/bitmap/WidePixel.h"
#include "player/render/raster/BitmapSamplers.h"

namespace coreplayer {

class RasterContext;

// The row cache slot of the thread that paints with the context.
int32_t liveRowSlot(const RasterContext& context);

void sampleLiveWide(const BitmapSamplerRecord& record, int32_t slot, int32_t position[2], int32_t count,
                    WidePixel* out);
// Opaque destination words: a row drawn smaller is first halved by
// averaging pairs while it holds at least twice the pixels asked for, then
// each pixel blends the source pixels under its position and the next.
void sampleLiveDirect32(const BitmapSamplerRecord& record, int32_t slot, int32_t position[2], int32_t count,
                        uint32_t* out);
void sampleLiveDirect16(const BitmapSamplerRecord& record, int32_t slot, int32_t position[2], int32_t count,
                        uint8_t* out);
// A WideSampler reading pixel by pixel, for single pixels.
void sampleLivePixels(const BitmapSamplerRecord& record, int32_t position[2], int32_t count, WidePixel* out);

} // namespace coreplayer
