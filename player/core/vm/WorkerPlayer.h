#pragma once

// The player of a background worker: its thread's run loop ticks it and
// serves its messages; a message posted to it wakes the loop. No screen
// shows it: its view's size is only what was last set, 0 by 0 before.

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

    void setViewSize(int32_t width, int32_t height) override;
    // From the origin to the size last set.
    void stageContentRect(StageRect& out) override;

private:
    WorkerRunLoop& m_loop;
    int32_t m_width = 0;
    int32_t m_height = 0;
};

} // namespace coreplayer
