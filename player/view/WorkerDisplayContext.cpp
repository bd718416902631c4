/*
 * Backs the context with a CPU-addressable bitmap built on the shared surface lock, and reports
 * that bitmap's size as the view's pixel size.
 */
#include "player/view/WorkerDisplayContext.h"

#include "player/render/surface/PlatformBitmap.h"
#include "player/render/surface/SurfaceLock.h"

namespace coreplayer {

WorkerDisplayContext::WorkerDisplayContext(int32_t width, int32_t height, uint32_t format)
    : m_bitmap(sharedSurfaceLock(), width, height, format, kSurfaceCpuAddressable)
{
}

void WorkerDisplayContext::viewPixelSize(int32_t* width, int32_t* height)
{
    *width = m_bitmap.width();
    *height = m_bitmap.height();
}

} // namespace coreplayer
