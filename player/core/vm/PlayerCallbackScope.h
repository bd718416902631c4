#pragma once

// Every call from the platform into the player's script core runs inside
// one: an out-of-memory abort jumps past the method frames that would have
// popped their call-stack entries, and the scope puts the core's call stack
// back as it found it.

#include "vm/core/CallStackRestoreGuard.h"

namespace coreplayer {

class PlayerVmCore;

class PlayerCallbackScope : public razuvez::CallStackRestoreGuard {
public:
    // core: may be null (a player without a script core), and then the scope
    // restores nothing.
    explicit PlayerCallbackScope(PlayerVmCore* core);
};

} // namespace coreplayer
