/*
 * Publishes the installed VP6 kit through one atomic pointer; install hands back the former kit
 * without deleting it.
 */
#include "player/media/video/Vp6Kit.h"

#include <atomic>

namespace coreplayer {

namespace {
std::atomic<Vp6Kit*> g_vp6Kit{nullptr};
}

Vp6Kit* Vp6Kit::current() {
    return g_vp6Kit.load(std::memory_order_acquire);
}

Vp6Kit* Vp6Kit::install(Vp6Kit* kit) {
    return g_vp6Kit.exchange(kit, std::memory_order_acq_rel);
}

} // namespace coreplayer
