#pragma once

// The run loop of a background worker's thread, which has no display link:
// it ticks the worker's player four times a second until it is stopped.
// Its waits stand at a safepoint, so an idle worker never holds up the
// other workers' safepoint tasks.

#include <cstdint>

#include "vm/gc/RecursiveMonitor.h"

namespace coreplayer {

class CorePlayer;

class WorkerRunLoop {
public:
    static constexpr uint32_t kTickIntervalMs = 250;

    // The player whose frames the ticks play; null for none.
    void setTickTarget(CorePlayer* player);
    // Blocks the calling thread until stop; a stop that came first ends it at once.
    void run();
    // Any thread; harmless a second time.
    void stop();
    bool stopRequested();

private:
    TVgc::RecursiveMonitor m_monitor;
    bool m_stopRequested = false;
    CorePlayer* m_tickTarget = nullptr;
};

} // namespace coreplayer
