#pragma once

#include "player/core/player/CorePlayer.h"
#include "vm/gc/GCEventListener.h"

namespace coreplayer {

// The player's own work around its collector's sweeps: the before-sweep
// hook drops what the sweep frees, and the sweeps are counted.
class CorePlayer::CollectorHooks : public TVgc::GCEventListener {
public:
    CollectorHooks(TVgc::GC* gc, CorePlayer& player) : GCEventListener(gc), m_player(player) {}
    void presweep() override { m_player.beforeSweep(); }
    void postsweep() override { ++m_player.m_collectionCount; }

private:
    CorePlayer& m_player;
};

} // namespace coreplayer
