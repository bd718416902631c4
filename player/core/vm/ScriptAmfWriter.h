#pragma once

// One message of a connection whose owner is a script object (a command,
// a data message, a remoting packet), written from script values. Numbers,
// strings, booleans, null and undefined are AMF0 whatever the encoding; an
// object goes as AMF0 when the owner's encoding is below 3, else as the
// marker 17 and its AMF3 form. The reference tables and the traits records
// of both forms last for the message.
//
// What a value raises (nesting past kMaximumNesting, a name too long for
// AMF0, a dynamic-property writer that throws) is the owner's uncaught
// error, and the message is spoiled: its objects were numbered as they were
// entered, so bytes taken back would shift every later reference. A spoiled
// message writes nothing more and is not sent.

#include <cstdint>
#include <optional>
#include <vector>

#include "player/core/vm/PlayerAmf0Writer.h"
#include "player/core/vm/ScriptAmfHooks.h"
#include "vm/builtins/bytes/Amf3Session.h"
#include "vm/builtins/bytes/DataOutput.h"
#include "vm/core/Atom.h"

namespace coreplayer {

class PlayerToplevel;

class ScriptAmfWriter {
public:
    static constexpr uint32_t kMaximumNesting = 256;
    static constexpr uint32_t kFirstAmf3Encoding = 3;

    // remoting: dense arrays go as AMF0 strict arrays. contentVersion: the
    // SWF version of the owner's content.
    ScriptAmfWriter(PlayerToplevel* toplevel, uint32_t ownerEncoding, bool remoting, int32_t contentVersion);
    ScriptAmfWriter(const ScriptAmfWriter&) = delete;
    ScriptAmfWriter& operator=(const ScriptAmfWriter&) = delete;

    // False when the value raised or the message was spoiled before.
    bool writeValue(razuvez::Atom value);
    // Always AMF0, objects too (the further arguments of connect).
    bool writeAmf0Value(razuvez::Atom value);
    // An anonymous AMF0 object of these members in this order (a connect
    // command's properties), each value in AMF0.
    struct Member {
        const char* name;
        razuvez::Atom value;
    };
    bool writeAmf0Object(const Member* members, int32_t count);
    void writeU8(uint8_t value);
    bool spoiled() const { return m_spoiled; }
    bool isRemoting() const { return m_remoting; }
    bool writesAmf3() const { return m_ownerEncoding >= kFirstAmf3Encoding; }

    const std::vector<uint8_t>& bytes() const { return m_output.bytes; }
    uint32_t amf0TraitsRecords() const { return m_amf0.traitsRecords(); }

private:
    class ByteOutput final : public razuvez::DataOutput {
    public:
        explicit ByteOutput(razuvez::Toplevel* toplevel);
        razuvez::Toplevel* streamToplevel() const override { return m_toplevel; }
        void write(const void* source, uint32_t count) override;

        std::vector<uint8_t> bytes;

    private:
        razuvez::Toplevel* m_toplevel;
    };

    enum class Form { Owner, Amf0 };
    bool writeGuarded(razuvez::Atom value, Form form);
    void writeUnguarded(razuvez::Atom value, Form form);

    PlayerToplevel* const m_toplevel;
    const uint32_t m_ownerEncoding;
    const bool m_remoting;
    ByteOutput m_output;
    ScriptAmfHooks m_hooks;
    PlayerAmf0Writer m_amf0;
    // Made at the first object of the AMF3 form.
    std::optional<razuvez::Amf3Session> m_amf3Session;
    bool m_spoiled = false;
};

} // namespace coreplayer
