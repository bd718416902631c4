/*
 * Makes drawing contexts through a factory the platform installs at run time.
 */
#include "player/text/device/DrawingContext.h"

#include <atomic>

namespace coreplayer {

namespace {
std::atomic<DrawingContext::Factory> g_factory{nullptr};
}

void DrawingContext::installFactory(Factory factory) { g_factory.store(factory, std::memory_order_release); }

DrawingContext* DrawingContext::create(CGBitmapSurface* surface, const SRECT* clip, int32_t originX, int32_t originY)
{
    // Loaded once, so the test and the call use the same pointer even if another thread replaces
    // it.
    Factory factory = g_factory.load(std::memory_order_acquire);
    return factory && surface ? factory(surface, clip, originX, originY) : nullptr;
}

} // namespace coreplayer
