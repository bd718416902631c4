#pragma once

// The player's side of the script debugger, in its first form: the core of
// a player in debugger mode has one from its construction, so that error
// messages carry their texts there. When the debugger settings ask it to
// listen, it waits for a remote debugger and keeps the connection; no
// request is served on it yet, no exception is kept as heard, and uncaught
// ones are reported as usual.

#include "vm/exec/VmDebugger.h"

namespace coreplayer {

class CorePlayer;

class PlayerVmDebugger final : public razuvez::VmDebugger {
public:
    explicit PlayerVmDebugger(razuvez::VmCore* core) : razuvez::VmDebugger(core) {}
    ~PlayerVmDebugger() override;
    PlayerVmDebugger(const PlayerVmDebugger&) = delete;
    PlayerVmDebugger& operator=(const PlayerVmDebugger&) = delete;

    bool filterException(razuvez::ExceptionRecord* record, bool willBeCaught) override;

    // Waits through the player's platform for a debugger when its settings
    // ask to listen: on the loopback address, or, when they allow remote
    // debuggers, on every address for the machine they name. True once
    // one is connected; a second call keeps the first connection.
    bool openSession(CorePlayer* player);
    bool hasSession() const { return m_session >= 0; }

private:
    int m_session = -1;
};

} // namespace coreplayer
