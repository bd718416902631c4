#pragma once

// Device-font runs drawn by the GPU renderer: the text device draws a run
// once, white, into a scratch surface; the renderer keeps its coverage as
// a texture and draws that in the run's colour for as long as the same run
// comes again.

#include <cstdint>
#include <string>

#include "player/geom/SRect.h"

namespace coreplayer {

class CGBitmapSurface;

// What the renderer asks of the device about the run it draws.
class DeviceTextRun {
public:
    virtual ~DeviceTextRun() = default;
    // Device pixels.
    virtual int32_t width() = 0;
    // The selected font's extent above and below the baseline.
    virtual int32_t ascent() = 0;
    virtual int32_t descent() = 0;
    // What tells the selected font from another.
    virtual std::string fontName() = 0;
    virtual int32_t fontSize() = 0;
    // Bold 2, italic 1.
    virtual int32_t fontStyle() = 0;
    virtual std::u16string text() = 0;
    // The run in opaque white with its pen at (x, y) of the surface.
    virtual void drawWhite(CGBitmapSurface& surface, int32_t x, int32_t y) = 0;
};

// One device's drawer, made by the renderer, which deletes it when its GL
// objects go; the holder the device gave is cleared then.
class GpuDeviceText {
public:
    virtual ~GpuDeviceText() = default;
    // The run with its pen at (x, y) (device pixels, on the baseline) in
    // the colour (ARGB, not premultiplied), its box cut to bounds and its
    // pixels to clip; an empty clip or bounds cuts nothing. The scratch
    // surface (32-bit) bounds what one run and all runs kept may cover.
    virtual void drawRun(DeviceTextRun& run, CGBitmapSurface& scratch, int32_t x, int32_t y, uint32_t argb,
                         const SRECT& clip, const SRECT& bounds) = 0;
    // The next run looks its font up again.
    virtual void invalidate() = 0;
};

} // namespace coreplayer
