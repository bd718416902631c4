#pragma once

// The stage view's drawing surface: the window's memory, borrowed while the
// surface is locked. The first lock locks the window's surface, the last
// unlock releases it; between them the window shows nothing new.

#include "host/view/HeadlessView.h"
#include "player/render/surface/CGBitmapSurface.h"

namespace vyr {

class StageWindowSurface : public coreplayer::CGBitmapSurface {
public:
    // The surface has the window's size; window must outlive it.
    StageWindowSurface(TVgc::SpinLock& lock, host::HeadlessView& window);
    ~StageWindowSurface() override;

    // The surface exists while the window has pixels, locked or not.
    bool isValid() const override { return width() > 0 && height() > 0; }
    bool mapBits() override;
    void flushBits(bool discard) override;

protected:
    // Never asked: the pixels are the window's.
    uint8_t* allocatePixels(int32_t, int32_t, int32_t, int32_t) override { return nullptr; }

private:
    host::HeadlessView& m_window;
};

} // namespace vyr
