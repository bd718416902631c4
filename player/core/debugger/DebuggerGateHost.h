#pragma once

// What the debugger's thread gate needs of its player: the stopped mark,
// the safe-point work the gate thread runs for it, and a way to wait
// without holding up the collector.

#include <cstdint>
#include <functional>

namespace coreplayer {

class DebuggerGateHost {
public:
    virtual ~DebuggerGateHost() = default;

    // While stopped the script time limit stands still and the tick does
    // nothing.
    virtual void markStopped(bool stopped) = 0;
    virtual bool markedStopped() const = 0;
    virtual bool mustTearDown() const = 0;
    virtual void tearDown() = 0;
    // Enters the player, empties its action lists with the flag, lets the
    // movies run again unless a stop is pending, runs the work deferred
    // during the stop and marks the player not stopped; false when the heap
    // aborted on the way.
    virtual bool runSafePointWork(int32_t flag) = 0;
    // Runs the wait so that a collection started by the thread that holds
    // the player is not blocked by this one.
    virtual void waitReleasingCollector(const std::function<void()>& wait) { wait(); }
};

} // namespace coreplayer
