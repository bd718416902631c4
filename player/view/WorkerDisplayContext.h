#pragma once

// The drawing surface of a background worker's view: a bitmap in memory that
// the display list paints and nobody presents, since a worker has no screen.

#include <cstdint>

#include "player/core/player/DisplayContext.h"
#include "player/render/surface/HeapBitmapSurface.h"

namespace coreplayer {

class WorkerDisplayContext final : public DisplayContext {
public:
    // The bitmap gets its pixels in setUp.
    WorkerDisplayContext(int32_t width, int32_t height, uint32_t format);

    PlatformBitmap* surface() override { return &m_bitmap; }
    // False when the bitmap's pixels could not be had.
    bool setUp() override { return m_bitmap.createContext(); }

protected:
    int32_t bitmapWidth() override { return m_bitmap.width(); }
    int32_t bitmapHeight() override { return m_bitmap.height(); }
    bool viewIsFullScreen() override { return false; }
    void viewPixelSize(int32_t* width, int32_t* height) override;
    SRECT fullScreenContentRect() override { return SRECT{0, 0, 0, 0}; }

private:
    HeapBitmapSurface m_bitmap;
};

} // namespace coreplayer
