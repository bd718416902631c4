#pragma once

// What a debugger session needs of its player: its settings, its movie,
// its stop and its platform's listen mode. The player's own link is
// `CorePlayerDebuggerLink`; tests give a session a link of their own.

#include <cstdint>
#include <string>

#include "player/core/player/DebuggerSettings.h"

namespace coreplayer {

class DebuggerPlayerLink {
public:
    virtual ~DebuggerPlayerLink() = default;

    // The SWF version that governs script semantics.
    virtual int32_t scriptSwfVersion() const = 0;
    virtual std::string movieUrl() const = 0;
    virtual bool isWorker() const = 0;
    virtual DebuggerSettings readSettings() = 0;
    // The host the user named becomes the settings' machine, stored.
    virtual void rememberDebuggerMachine(const std::string& host) = 0;
    // The platform's wait for a debugger on the loopback address: the
    // accepted socket or -1.
    virtual int listenForDebugger(int32_t port) = 0;

    virtual bool stoppedInDebugger() const = 0;
    // The next method entry stops, so that the debugger can set its
    // breakpoints first.
    virtual void requestDebuggerStop() = 0;
    virtual bool debuggerStopRequested() const = 0;
    // Any held stop is let go.
    virtual void clearDebuggerStop() = 0;
    // A fault report stops the player where it is.
    virtual void stopForFault() = 0;
    // The application ends (message 13 with terminate); false when the
    // player has no application to end.
    virtual bool exitApplication() = 0;
    virtual bool canTerminate() const = 0;
};

} // namespace coreplayer
