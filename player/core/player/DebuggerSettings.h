#pragma once

// Where and whether the player waits for a remote debugger: the runtime's
// start fills them in debugger mode, the shell's wait for a debugger reads
// them. A debugger may read and change everything the player holds, so the
// defaults wait for none and accept only the loopback address.

#include <cstdint>
#include <string>

namespace coreplayer {

struct DebuggerSettings {
    // "debuggerLocalhost"
    bool localHostOnly = true;
    // "debuggerMachine": the numeric address a remote debugger must
    // connect from; empty for any (only when not local-host-only).
    std::string machine;
    // "debuggerDontShow"
    bool doNotShow = false;
    // "debuggerListenForConnection"
    bool listenForConnection = false;
    // "debuggerPort"; 0 for the default port.
    int32_t port = 0;
};

} // namespace coreplayer
