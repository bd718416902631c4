#pragma once

// A position in a script file: the player-wide file id and the line. It
// travels packed, (line << 16) | file, until the debugger asks for the wide
// form, two u32 words.

#include <cstdint>

namespace coreplayer {

class DataRecorder;
class DebuggerPayloadReader;

struct DebuggerLocation {
    uint32_t file = 0;
    uint32_t line = 0;

    uint32_t packed() const { return (line << 16) | (file & 0xffff); }
    static DebuggerLocation fromPacked(uint32_t packed) { return {packed & 0xffff, packed >> 16}; }
    bool operator==(const DebuggerLocation&) const = default;

    void appendTo(DataRecorder& recorder, bool wide) const;
    static DebuggerLocation read(DebuggerPayloadReader& reader, bool wide);
};

} // namespace coreplayer
