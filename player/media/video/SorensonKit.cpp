/*
 * Keeps the installed kit in one atomic pointer, whose acquire and release order lets readers see
 * a fully built kit.
 */
#include "player/media/video/SorensonKit.h"

#include <atomic>

namespace coreplayer {

namespace {
std::atomic<SorensonKit*> g_sorensonKit{nullptr};
}

SorensonKit* SorensonKit::current() {
    return g_sorensonKit.load(std::memory_order_acquire);
}

SorensonKit* SorensonKit::install(SorensonKit* kit) {
    return g_sorensonKit.exchange(kit, std::memory_order_acq_rel);
}

} // namespace coreplayer
