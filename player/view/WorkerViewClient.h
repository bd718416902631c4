#pragma once

// The window side of a background worker's view: nothing shows it, so its
// content area is the empty rectangle and it draws, if at all, into memory.

#include "player/view/NullViewClient.h"
#include "player/view/WorkerSurfaceSettings.h"

namespace coreplayer {

class WorkerViewClient final : public NullViewClient {
public:
    WorkerViewClient(View* view, const WorkerSurfaceSettings& settings) : NullViewClient(view), m_settings(settings)
    {
    }

    // Every coordinate is the empty marker.
    void getContentPixelSize(SRECT& out) override;
    // Scaling the empty area leaves it empty.
    void getScaledContentPixelSize(SRECT& out, double scaleX, double scaleY) override { getContentPixelSize(out); }
    // A bitmap of the size in the configured pixel format; none when the
    // configured engine draws through the GPU only, or when the bitmap
    // cannot be made.
    std::unique_ptr<DisplayContext> createDisplayContext(int32_t kind, uint32_t renderMode, const SRECT& size,
                                                         const SRECT& pixelSize) override;
    // Null when its pixels cannot be had.
    std::unique_ptr<PlatformBitmap> createSurface(int32_t width, int32_t height, uint32_t format,
                                                  uint32_t flags) override;

private:
    WorkerSurfaceSettings m_settings;
};

} // namespace coreplayer
