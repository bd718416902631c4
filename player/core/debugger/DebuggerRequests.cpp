#include "player/core/debugger/DebuggerRequests.h"

#include "player/core/debugger/DebuggerMessages.h"
#include "player/core/debugger/DebuggerPayloadReader.h"

namespace coreplayer {

GetVariableRequest GetVariableRequest::read(uint32_t type, DebuggerPayloadReader& reader)
{
    GetVariableRequest request;
    request.parent = reader.readU64();
    request.name = reader.readText();
    if (reader.remaining() >= 4)
        request.flags = reader.readU32();
    if (type == debugger::kGetVariableInvokingGetters)
        request.flags |= kInvokeGetters;
    return request;
}

DebuggerLocation readBreakpointRequest(DebuggerPayloadReader& reader, bool wide)
{
    reader.readU32();
    return DebuggerLocation::read(reader, wide);
}

} // namespace coreplayer
