/*
 * Decodes request fields in wire order and turns value texts into numbers.
 */
#include "player/core/debugger/DebuggerRequests.h"

#include <cmath>
#include <cstdlib>

#include "player/core/debugger/DebuggerMessages.h"
#include "player/core/debugger/DebuggerPayloadReader.h"

namespace coreplayer {

GetVariableRequest GetVariableRequest::read(uint32_t type, DebuggerPayloadReader& reader)
{
    GetVariableRequest request;
    request.parent = reader.readU64();
    request.name = reader.readText();
    // Checking first keeps the default flags and leaves the reader's failure flag unset when the
    // word is absent. The getter request then ends with 2 | 1 = 3.
    if (reader.remaining() >= 4)
        request.flags = reader.readU32();
    if (type == debugger::kGetVariableInvokingGetters)
        request.flags |= kInvokeGetters;
    return request;
}

DebuggerLocation readBreakpointRequest(DebuggerPayloadReader& reader, bool wide)
{
    // Read only to move past the count to the location.
    reader.readU32();
    return DebuggerLocation::read(reader, wide);
}

double numberFromValueText(const std::string& text)
{
    if (text == "Infinity" || text == "-Infinity")
        return text[0] == '-' ? -HUGE_VAL : HUGE_VAL;
    char* end = nullptr;
    const double number = std::strtod(text.c_str(), &end);
    // The parse must reach the end of the text: "12" gives 12, "12px" gives NaN. An empty text
    // needs its own test, as strtod would stop at its end with 0.
    return !text.empty() && end && *end == 0 ? number : std::nan("");
}

} // namespace coreplayer
