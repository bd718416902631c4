#pragma once

// The AMF3 kinds of object of a connection's messages: the player's own
// (movie clips, XML documents), and, for content of SWF version 9 or lower,
// dictionaries written as anonymous objects and the vector and dictionary
// markers refused when read (RangeError 2006), as such content knew none.

#include <cstdint>

#include "vm/builtins/bytes/Amf3CustomTypes.h"

namespace coreplayer {

class PlayerToplevel;

class ScriptAmfHooks final : public razuvez::Amf3CustomTypes {
public:
    static constexpr int32_t kLastVersionWithoutVectors = 9;

    ScriptAmfHooks(PlayerToplevel* toplevel, int32_t contentVersion);

    bool writeCustom(razuvez::Amf3Writer& writer, razuvez::VmObject* object) override;
    bool readCustom(razuvez::Amf3ReadSession& reader, uint8_t marker, razuvez::Atom& value) override;

private:
    bool isOldContent() const { return m_contentVersion <= kLastVersionWithoutVectors; }
    void writeDictionaryAsObject(razuvez::Amf3Writer& writer, razuvez::VmObject* dictionary);

    PlayerToplevel* const m_toplevel;
    const int32_t m_contentVersion;
};

} // namespace coreplayer
