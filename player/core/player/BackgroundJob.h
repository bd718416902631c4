#pragma once

// One job for a background work manager: run once on the
// manager's thread, then completed on the player's thread with the owning
// player. A job touches player state only in completed; what it found while
// running (an error id, a listing) it keeps for then.

#include "player/core/player/BackgroundJobContext.h"

namespace coreplayer {

class CorePlayer;

class BackgroundJob {
public:
    virtual ~BackgroundJob() = default;

    // After the completion, or unrun when the job was cancelled or its
    // manager went away.
    virtual void dispose() { delete this; }
    // On the worker thread, once, without the manager's lock.
    virtual void run(BackgroundJobContext& context) = 0;
    // On the player thread after run.
    virtual void completed(CorePlayer* player) = 0;
    // The manager shuts down while the job waits or runs; called from the
    // player thread, so a running job reads what this sets with care.
    virtual void cancel() {}

    // The manager's queue links its jobs through this.
    BackgroundJob* next = nullptr;
};

} // namespace coreplayer
