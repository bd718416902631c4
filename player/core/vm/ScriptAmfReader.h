#pragma once

// The values of one received message (a command, a data message, a
// remoting packet) as script values: AMF0, and after the marker 17 one
// value in the owner's encoding (AMF3 from 3 on). Both forms keep their
// reference lists for the message; nesting past kMaximumNesting raises
// RangeError 2006, and no list or array grows from a count before its
// elements are there.
//
// What a value raises (bytes that end early, a reference to no object,
// nesting too deep, a vector for content that knew none) is the owner's
// uncaught error; the value is cleared and the message ends there, since
// its bytes after the fault mean nothing.

#include <cstdint>
#include <optional>

#include "player/core/vm/PlayerAmf0Reader.h"
#include "player/core/vm/ScriptAmfHooks.h"
#include "vm/builtins/bytes/Amf3Session.h"
#include "vm/builtins/bytes/DataInput.h"
#include "vm/core/Atom.h"

namespace coreplayer {

class PlayerToplevel;

class ScriptAmfReader {
public:
    static constexpr uint32_t kMaximumNesting = 256;

    // The bytes outlive the reader.
    ScriptAmfReader(PlayerToplevel* toplevel, const uint8_t* bytes, uint32_t length, uint32_t ownerEncoding,
                    int32_t contentVersion);
    ScriptAmfReader(const ScriptAmfReader&) = delete;
    ScriptAmfReader& operator=(const ScriptAmfReader&) = delete;

    // False at the end of the bytes or once a value raised; value is then
    // undefined.
    bool readValue(razuvez::Atom& value);
    uint32_t bytesRemaining() const { return m_input.remaining(); }
    bool failed() const { return m_failed; }

private:
    class ByteInput final : public razuvez::DataInput {
    public:
        ByteInput(razuvez::Toplevel* toplevel, const uint8_t* bytes, uint32_t length);
        razuvez::Toplevel* streamToplevel() const override { return m_toplevel; }
        uint32_t available() override { return remaining(); }
        void read(void* destination, uint32_t count) override;
        uint32_t remaining() const { return m_length - m_position; }
        uint8_t peek() const { return m_bytes[m_position]; }
        void skip() { ++m_position; }

    private:
        razuvez::Toplevel* const m_toplevel;
        const uint8_t* const m_bytes;
        const uint32_t m_length;
        uint32_t m_position = 0;
    };

    razuvez::Atom readUnguarded();

    PlayerToplevel* const m_toplevel;
    const uint32_t m_ownerEncoding;
    ByteInput m_input;
    ScriptAmfHooks m_hooks;
    PlayerAmf0Reader m_amf0;
    // Made at the first value of the AMF3 form.
    std::optional<razuvez::Amf3Session> m_amf3Session;
    bool m_failed = false;
};

} // namespace coreplayer
