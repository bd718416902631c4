#pragma once

// Where the player's thread meets an attached debugger: after a call that
// may have run script the player stands at a safe point, and a debugger
// that wants to stop it holds it there until it lets go. The debugger's
// session implements it; a player without one is never held.

#include <cstdint>

namespace coreplayer {

class DebuggerGate {
public:
    virtual ~DebuggerGate() = default;
    // resume is 1 after an older-engine call and 0 elsewhere; the answer is
    // the debugger's reply when it held the player, else 0.
    virtual int32_t safePoint(int32_t resume) = 0;
};

} // namespace coreplayer
