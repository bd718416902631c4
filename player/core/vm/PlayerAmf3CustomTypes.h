#pragma once

// What the player adds to the VM's AMF3: movie clips travel as undefined,
// and the older DOM-style XML documents as the XML-document marker (7)
// with their text, read back as a new XMLDocument made from that text.

#include <cstdint>

#include "vm/builtins/bytes/Amf3CustomTypes.h"

namespace coreplayer {

class PlayerToplevel;

class PlayerAmf3CustomTypes final : public razuvez::Amf3CustomTypes {
public:
    explicit PlayerAmf3CustomTypes(PlayerToplevel* toplevel) : m_toplevel(toplevel) {}

    bool writeCustom(razuvez::Amf3Writer& writer, razuvez::VmObject* object) override;
    bool readCustom(razuvez::Amf3ReadSession& reader, uint8_t marker, razuvez::Atom& value) override;

private:
    PlayerToplevel* const m_toplevel;
};

} // namespace coreplayer
