#pragma once

// Where a trace line of either engine goes (the script VM's through its
// core's console): to the platform's log when
// the settings file turns trace or error output on, to a connected
// telemetry session as the string value ".trace", and always to the
// debugger hook, which drops it without a session. Each may be absent.

namespace coreplayer {

class CorePlayer;

// A player's telemetry as trace output sees it.
class TraceTelemetry {
public:
    virtual ~TraceTelemetry() = default;
    virtual bool isConnected() const = 0;
    virtual void sendString(const char* name, const char* text) = 0;
};

class ScriptTrace {
public:
    static void trace(CorePlayer& player, const char* text);
};

} // namespace coreplayer
