#pragma once

// The console of an attached debugger, where sandbox refusals are traced;
// the player has one only while a debugger session is attached.

#include <cstdint>

namespace coreplayer {

class DebuggerConsole {
public:
    // A violation the security-context table names by its text alone.
    static constexpr int32_t kNamedMessage = 0;

    virtual ~DebuggerConsole() = default;
    // The localised text of the message id (null when the platform has
    // none) with up to two URLs (null when absent).
    virtual void consoleMessage(int32_t id, const char* text, const char* firstUrl, const char* secondUrl) = 0;
};

} // namespace coreplayer
