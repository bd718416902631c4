#pragma once

#include <cstdint>

#include "player/geom/SRect.h"

namespace coreplayer {

// How a GPU-backed surface keeps its texture up to date with drawing done
// on its memory; every CPU surface answers none.
class BitmapGpuDrawing {
public:
    virtual ~BitmapGpuDrawing() = default;
    // The CPU changed the rectangle (pixels) of the surface's memory.
    virtual void cpuChangedRect(const SRECT& rect, int32_t uploadFlags) = 0;
    // The rectangle (the whole surface without one) takes the colour;
    // false when the GPU did not fill it.
    virtual bool fillRect(const SRECT* rect, uint32_t colour) = 0;
    // Moves the top-left height x width pixels by (dx, dy); false when the
    // GPU did not move them.
    virtual bool scrollContents(int32_t dx, int32_t dy, int32_t height, int32_t width) = 0;
    // The rectangle's pixels (GL's rows from the bottom) into dst top-down
    // as stored words; false when they could not be read.
    virtual bool readPixels(uint8_t* dst, int32_t dstRowBytes, int32_t x, int32_t y, int32_t width,
                            int32_t height) = 0;

    // Set while the contents were replaced as a whole since the CPU's copy
    // was last read back.
    bool needsFullRedraw() const { return m_needsFullRedraw; }
    void setNeedsFullRedraw(bool needed) { m_needsFullRedraw = needed; }

private:
    bool m_needsFullRedraw = true;
};

} // namespace coreplayer
