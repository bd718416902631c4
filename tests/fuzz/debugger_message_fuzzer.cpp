// The debugger connection's receiving side over arbitrary bytes: the first
// byte picks the read sizes and whether locations are wide; the rest
// arrives in those reads. Every frame must come out whole, the bytes of
// the frames and the held bytes must account for every byte received, and
// the requests' readers must stay inside each payload.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "player/core/debugger/DebuggerFrameReader.h"
#include "player/core/debugger/DebuggerMessages.h"
#include "player/core/debugger/DebuggerPayloadReader.h"
#include "player/core/debugger/DebuggerRequests.h"

namespace {

void readRequest(uint32_t type, const uint8_t* payload, size_t length, bool wide)
{
    coreplayer::DebuggerPayloadReader reader(payload, length);
    switch (type) {
    case coreplayer::debugger::kGetVariable:
    case coreplayer::debugger::kGetVariableInvokingGetters:
        if (coreplayer::GetVariableRequest::read(type, reader).name.size() > length)
            abort();
        break;
    case coreplayer::debugger::kSetBreakpoint:
    case coreplayer::debugger::kClearBreakpoint:
        coreplayer::readBreakpointRequest(reader, wide);
        break;
    default:
        while (!reader.atEnd())
            reader.readText();
    }
    if (reader.remaining() > length)
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const size_t readSize = size_t(data[0] & 0x3f) + 1;
    const bool wide = data[0] & 0x40;
    coreplayer::DebuggerFrameReader framer;
    size_t framed = 0;
    const auto sink = [&](uint32_t type, const uint8_t* payload, size_t length) {
        framed += length + coreplayer::debugger::kFrameHeaderLength;
        readRequest(type, payload, length, wide);
    };
    for (size_t at = 1; at < size; at += readSize) {
        const size_t count = std::min(readSize, size - at);
        if (!framer.receive(data + at, count, sink))
            return 0;
    }
    if (framed + framer.heldBytes() != size - 1)
        abort();
    return 0;
}
