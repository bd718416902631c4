#pragma once

// Where the player's thread meets an attached debugger: after a call that
// may have run script the player stands at a safe point, and a debugger
// that wants to stop it holds it there until it lets go. The debugger's
// session implements it; a player without one is never held.

#include <cstdint>

namespace coreplayer {

class DebuggerGate {
public:
    // What the debugger thread tells a player held at the gate.
    enum Release : int32_t {
        kContinue = 1027,
        kQuit = 1028,
    };

    virtual ~DebuggerGate() = default;
    // Serves what the debugger thread left for the player meanwhile.
    virtual void poll() = 0;
    virtual bool sessionConnected() const = 0;
    // The gate's thread runs and serves requests.
    virtual bool active() const = 0;
    // In gate mode the debugger holds and lets go of the player itself
    // (hold), not at safe points.
    virtual bool gateMode() const = 0;
    virtual void hold(bool held) = 0;
    virtual bool onGateThread() const = 0;
    // The debugger runs a call of its own on the player's thread.
    virtual bool insideOwnCall() const = 0;
    // The debugger halts the player at its armed gate and the calling
    // thread is not the gate's: an older-engine call made now waits until
    // the player goes on.
    virtual bool holdsCallsOfThisThread() const = 0;
    // Holds the player thread, the collector released, until the debugger
    // answers; resume is 1 after an older-engine call and 0 elsewhere.
    virtual int32_t safePoint(int32_t resume) = 0;
    // Holds the player until the debugger thread lets it continue or quit;
    // which of the two.
    virtual int32_t waitForRelease() = 0;
};

} // namespace coreplayer
