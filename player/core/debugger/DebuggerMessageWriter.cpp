/*
 * Writes each header before its payload, so the length is worked out in advance and must equal the
 * bytes that follow, or the peer loses the start of the next frame.
 */
#include "player/core/debugger/DebuggerMessageWriter.h"

#include "player/core/debugger/DataRecorder.h"
#include "player/core/debugger/DebuggerMessages.h"

namespace coreplayer::debugger {

void appendHeader(DataRecorder& out, uint32_t type, uint32_t payloadLength)
{
    out.appendU32(payloadLength);
    out.appendU32(type);
}

void appendMessage(DataRecorder& out, uint32_t type, const DataRecorder& payload)
{
    // The payload must be a different recorder from out, since the header is appended before the
    // payload is read.
    appendHeader(out, type, uint32_t(payload.length()));
    out.appendBytes(payload.data(), payload.length());
}

void appendEmptyMessage(DataRecorder& out, uint32_t type) { appendHeader(out, type, 0); }

void appendTextMessage(DataRecorder& out, uint32_t type, std::string_view text)
{
    appendHeader(out, type, uint32_t(text.size() + 1));
    out.appendText(text);
}

void appendOptionMessage(DataRecorder& out, uint32_t type, std::string_view name, std::string_view value)
{
    // The 2 counts both terminators: "ab" and "c" give 2 + 1 + 2 = 5.
    appendHeader(out, type, uint32_t(name.size() + value.size() + 2));
    out.appendText(name);
    out.appendText(value);
}

void appendExceptionMessage(DataRecorder& out, std::string_view text, const DataRecorder* report)
{
    const size_t reportLength = report ? report->length() : 0;
    // The word, the text, its terminator, the flag byte and the report: "err" without a report
    // gives 4 + 3 + 1 + 1 = 9.
    appendHeader(out, kException, uint32_t(4 + text.size() + 1 + 1 + reportLength));
    out.appendU32(0);
    out.appendText(text);
    out.appendByte(reportLength ? 1 : 0);
    if (reportLength)
        out.appendBytes(report->data(), reportLength);
}

} // namespace coreplayer::debugger
