/*
 * Answers a worker view's requests for a content size and for surfaces: the size is the empty
 * marker, and what can be drawn on lives in memory.
 */
#include "player/view/WorkerViewClient.h"

#include "player/render/surface/HeapBitmapSurface.h"
#include "player/view/WorkerDisplayContext.h"

namespace coreplayer {

void WorkerViewClient::getContentPixelSize(SRECT& out)
{
    constexpr int32_t kEmpty = DisplayContext::kEmptyRectMarker;
    out = SRECT{kEmpty, kEmpty, kEmpty, kEmpty};
}

// Null when the settings rule out software drawing or the pixels cannot be had, so callers must
// check. The size comes from edge differences: 10 to 650 is 640 wide.
std::unique_ptr<DisplayContext> WorkerViewClient::createDisplayContext(int32_t, uint32_t, const SRECT& size,
                                                                       const SRECT&)
{
    if (!m_settings.drawsInSoftware())
        return nullptr;
    auto context = std::make_unique<WorkerDisplayContext>(size.xmax - size.xmin, size.ymax - size.ymin,
                                                          uint32_t(m_settings.pixelFormat));
    // The bitmap has no pixels before setUp; on failure the unfinished context is freed on return.
    if (!context->setUp())
        return nullptr;
    return context;
}

std::unique_ptr<PlatformBitmap> WorkerViewClient::createSurface(int32_t width, int32_t height, uint32_t format,
                                                                uint32_t flags)
{
    return HeapBitmapSurface::makeDrawable(width, height, format, flags);
}

} // namespace coreplayer
