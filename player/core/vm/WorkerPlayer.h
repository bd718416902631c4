#pragma once

// The player of a background worker: its thread's run loop ticks it and
// serves its messages; a message posted to it wakes the loop.

#include "player/core/player/CorePlayer.h"
#include "player/core/vm/WorkerRunLoop.h"

namespace coreplayer {

class WorkerPlayer final : public CorePlayer, public WorkerRunLoop::TickTarget {
public:
    // How long one turn of the loop may spend on messages.
    static constexpr int32_t kMessageBudgetMs = 20;

    WorkerPlayer(PlatformGlobals* globals, TVgc::GC* gc, CorePlayer* rootPlayer, WorkerRunLoop& loop);

    void requestAsyncService() override;
    void runTick() override;
    void serviceMessages() override;

private:
    WorkerRunLoop& m_loop;
};

} // namespace coreplayer
