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

    // Set while the contents were replaced as a whole since the CPU's copy
    // was last read back.
    bool needsFullRedraw() const { return m_needsFullRedraw; }
    void setNeedsFullRedraw(bool needed) { m_needsFullRedraw = needed; }

private:
    bool m_needsFullRedraw = true;
};

} // namespace coreplayer
