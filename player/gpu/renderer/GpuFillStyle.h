#pragma once

// What every GPU fill and line style object shares: the renderer's prepare
// reads its kind and whether it may leave alpha below 1, and a morph shape
// moves its own objects to each new ratio before the mesh is drawn. The
// drawing lists' plain GpuFill values (GpuPathSink.h) are a different thing:
// they describe a fill for the tessellator and become one of these.

#include <cstdint>

namespace coreplayer {

class GpuFillStyle {
public:
    enum Kind : int32_t { kSolid = 0, kBitmap = 1, kGradient = 2 };

    explicit GpuFillStyle(Kind kind) : kind(kind) {}
    virtual ~GpuFillStyle() = default;
    GpuFillStyle(const GpuFillStyle&) = delete;
    GpuFillStyle& operator=(const GpuFillStyle&) = delete;

    // ratio 0 is the morph's start, 1 its end; static objects stay as made.
    virtual void update(float ratio) {}

    bool translucent = false;
    const Kind kind;
};

} // namespace coreplayer
