#pragma once

// Serves the debugger's requests that are not the session's own (stops,
// breakpoints, values, the player's commands).

#include <cstdint>
#include <vector>

namespace coreplayer {

class PlayerDebugger;

class DebuggerRequestHandler {
public:
    virtual ~DebuggerRequestHandler() = default;
    virtual void handleRequest(PlayerDebugger& session, uint32_t type, const std::vector<uint8_t>& payload) = 0;
};

} // namespace coreplayer
