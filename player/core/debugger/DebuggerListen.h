#pragma once

// The listen mode: the player waits on the loopback address for the
// debugger to connect, trying once a second for 60 seconds (on the
// process's clock, so a virtual one runs the wait at once) and telling the
// debugger UI the seconds left. Only the loopback address is listened on:
// whoever connects may read and change everything the player holds.

#include <cstdint>

namespace host {
class DebuggerUi;
}

namespace coreplayer {

constexpr int32_t kDebuggerListenPort = 7936;
constexpr int32_t kDebuggerListenSeconds = 60;

// The accepted socket, which the caller owns, or -1. Port 0 is the default
// port.
int listenForDebugger(int32_t port, host::DebuggerUi& ui);

} // namespace coreplayer
