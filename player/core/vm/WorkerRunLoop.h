#pragma once

// The run loop of a background worker's thread, which has no display link:
// a repeating timer ticks the worker's player at most four times a second,
// by the process's clock, the first tick as soon as the loop is entered;
// between ticks the loop serves the messages other threads post to the
// player, as soon as they come. It runs until it is stopped. Its waits stand
// at a safepoint, so an idle worker never holds up the other workers'
// safepoint tasks.

#include <cstdint>

#include "vm/gc/RecursiveMonitor.h"

namespace coreplayer {

class WorkerRunLoop {
public:
    // What the loop drives: the worker's player.
    class TickTarget {
    public:
        // One player tick (a frame step when the player plays).
        virtual void runTick() = 0;
        // The messages posted to the player.
        virtual void serviceMessages() = 0;

    protected:
        ~TickTarget() = default;
    };

    static constexpr uint32_t kTickIntervalMs = 250;
    // The longest real wait before the clock is read again, so that a clock
    // moved by other means than time (a test's) is seen.
    static constexpr uint32_t kClockSliceMs = 50;

    // Null for none: the timer then fires without effect.
    void setTickTarget(TickTarget* target);
    // Blocks the calling thread until stop; a stop that came first ends it
    // at once, before any tick.
    void run();
    // Any thread; harmless a second time.
    void stop();
    bool stopRequested();
    // Any thread: messages wait for the player.
    void wake();

private:
    TVgc::RecursiveMonitor m_monitor;
    bool m_stopRequested = false;
    bool m_wakeRequested = false;
    TickTarget* m_tickTarget = nullptr;
};

} // namespace coreplayer
