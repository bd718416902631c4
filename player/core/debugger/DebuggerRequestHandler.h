#pragma once

// Serves the debugger's requests that are not the session's own (stops,
// breakpoints, values, the player's commands).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace coreplayer {

class PlayerDebugger;

class DebuggerRequestHandler {
public:
    virtual ~DebuggerRequestHandler() = default;
    virtual void handleRequest(PlayerDebugger& session, uint32_t type, const std::vector<uint8_t>& payload) = 0;
    // Whether a handler asked before the session's own one serves this
    // request.
    virtual bool takesRequest(uint32_t type, const std::vector<uint8_t>& payload) const { return true; }
    // Once a tick while the session is connected.
    virtual void poll(PlayerDebugger& session) {}

    // The options the handler keeps: a value text, or none for a name that
    // is not the handler's to answer.
    virtual std::optional<std::string> optionValue(const std::string& name) const { return std::nullopt; }
    // Whether the name was the handler's.
    virtual bool applyOption(PlayerDebugger& session, const std::string& name, const std::string& value)
    {
        return false;
    }
};

} // namespace coreplayer
