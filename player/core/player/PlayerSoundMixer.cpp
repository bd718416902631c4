#include "player/core/player/PlayerSoundMixer.h"

#include <atomic>

namespace coreplayer {

namespace {

// Installed by the shell's thread, read by every player's.
std::atomic<PlayerSoundMixer*> g_installedMixer{nullptr};

} // namespace

void PlayerSoundMixer::install(PlayerSoundMixer* mixer)
{
    g_installedMixer.store(mixer, std::memory_order_release);
}

PlayerSoundMixer* PlayerSoundMixer::installed()
{
    return g_installedMixer.load(std::memory_order_acquire);
}

} // namespace coreplayer
