#include "player/view/ViewSoundMixer.h"

#include <atomic>

namespace coreplayer {

namespace {

// Installed from the thread that makes the mixer, read by the player's.
std::atomic<ViewSoundMixer*> g_installedMixer{nullptr};

} // namespace

void ViewSoundMixer::install(ViewSoundMixer* mixer)
{
    g_installedMixer.store(mixer, std::memory_order_release);
}

ViewSoundMixer* ViewSoundMixer::installed()
{
    return g_installedMixer.load(std::memory_order_acquire);
}

} // namespace coreplayer
