/*
 * Keeps one process-wide kit pointer that install swaps atomically; the release and acquire
 * ordering lets a reader see a fully built kit.
 */
#include "player/media/sound/NellymoserKit.h"

#include <atomic>

namespace coreplayer {

namespace {
std::atomic<NellymoserKit*> g_nellymoserKit{nullptr};
}

NellymoserKit* NellymoserKit::current()
{
    return g_nellymoserKit.load(std::memory_order_acquire);
}

NellymoserKit* NellymoserKit::install(NellymoserKit* kit)
{
    return g_nellymoserKit.exchange(kit, std::memory_order_acq_rel);
}

} // namespace coreplayer
