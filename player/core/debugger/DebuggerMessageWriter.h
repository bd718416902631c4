#pragma once

// Frames messages into a recorder: the header, then the payload. Writers
// whose payload is built of nested records build it first in a recorder of
// their own.

#include <cstdint>
#include <string_view>

namespace coreplayer {

class DataRecorder;

namespace debugger {

void appendHeader(DataRecorder& out, uint32_t type, uint32_t payloadLength);
void appendMessage(DataRecorder& out, uint32_t type, const DataRecorder& payload);
void appendEmptyMessage(DataRecorder& out, uint32_t type);
void appendTextMessage(DataRecorder& out, uint32_t type, std::string_view text);
void appendOptionMessage(DataRecorder& out, uint32_t type, std::string_view name, std::string_view value);
// The exception report: its text, then the bytes the report built (its
// caught flag and the thrown value's record) behind a byte that tells
// whether there are any.
void appendExceptionMessage(DataRecorder& out, std::string_view text, const DataRecorder* report);

} // namespace debugger
} // namespace coreplayer
