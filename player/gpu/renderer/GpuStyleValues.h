#pragma once

// The drawing lists describe their fills and strokes as plain values
// (GpuPathSink.h); the renderer paints style objects. These make the one
// from the other.

#include <memory>

#include "player/gpu/renderer/GpuFillStyle.h"
#include "player/gpu/renderer/GpuLineStyle.h"

namespace coreplayer {

struct GpuFill;
struct GpuStroke;

class GpuStyleValues {
public:
    // A bitmap fill without a bitmap paints opaque red, as one naming a
    // missing bitmap character does.
    static std::unique_ptr<GpuFillStyle> fillStyle(const GpuFill& value);
    static std::unique_ptr<GpuLineStyle> lineStyle(const GpuStroke& value);

private:
    static std::unique_ptr<GpuFillStyle> gradientStyle(const GpuFill& value);
    static std::unique_ptr<GpuFillStyle> bitmapStyle(const GpuFill& value);
};

} // namespace coreplayer
