#pragma once

// The fields of the debugger's requests whose reading has rules of its
// own: flags that may be absent, counts that are not used.

#include <cstdint>
#include <string>

#include "player/core/debugger/DebuggerLocation.h"

namespace coreplayer {

class DebuggerPayloadReader;

struct GetVariableRequest {
    // Flag bits of a get-variable request.
    static constexpr uint32_t kInvokeGetters = 1;
    static constexpr uint32_t kWithMembers = 2;

    uint64_t parent = 0;
    std::string name;
    uint32_t flags = kWithMembers;

    // A request without its flags word asks for the members; the request
    // that invokes getters always does.
    static GetVariableRequest read(uint32_t type, DebuggerPayloadReader& reader);
};

// A set or clear breakpoint request: its count is read and not used, and
// only the one location after it counts.
DebuggerLocation readBreakpointRequest(DebuggerPayloadReader& reader, bool wide);

// The number a value text of type "number" names: "Infinity", "-Infinity",
// "NaN" or the whole text parsed; NaN when it does not parse.
double numberFromValueText(const std::string& text);

} // namespace coreplayer
