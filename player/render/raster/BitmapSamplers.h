#pragma once

// The samplers of bitmap fills: each produces a run of pixels from a locked
// core, starting at a 16.16 point of the core and stepping by (a, b) per
// pixel, and leaves the advanced point behind. The caller keeps every
// sample point of a call inside the core (the span code clamps and wraps),
// so the loops carry no edge tests.

#include <cstdint>

#include "player/render/bitmap/WidePixel.h"

namespace coreplayer {

class LivePixelSource;
class RColor;
class SBitmapCore;

struct BitmapSamplerRecord {
    RColor* owner = nullptr;
    // The level sampled.
    SBitmapCore* core = nullptr;
    int32_t a = 0, b = 0;
    int32_t c = 0, d = 0;
    // What a platform-backed core shows; null for cores with pixels.
    LivePixelSource* source = nullptr;
};

// position: (x, y) in 16.16, advanced by count steps on return.
using WideSampler = void (*)(const BitmapSamplerRecord& record, int32_t position[2], int32_t count,
                             WidePixel* out);
// Writes destination pixels (1-5-5-5 or 32-bit words) with no alpha of
// their own: opaque fills only.
using DirectSampler = void (*)(const BitmapSamplerRecord& record, int32_t position[2], int32_t count,
                               void* out);

// By source format; null when the format is none.
WideSampler nearestSamplerFor(uint32_t format);
WideSampler bilinearSamplerFor(uint32_t format);
DirectSampler directSampler16For(uint32_t format);
DirectSampler directSampler32For(uint32_t format);
DirectSampler directBilinearSampler32For(uint32_t format);

} // namespace coreplayer
