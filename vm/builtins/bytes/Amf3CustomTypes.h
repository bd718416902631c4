#pragma once

// The kinds of object a toplevel adds to AMF3 beyond the VM's own: the
// writer offers every object to it before writing one, the reader every
// marker before reading its value. The VM's own toplevel adds none.

#include <cstdint>

#include "vm/core/Atom.h"

namespace razuvez {

class Amf3ReadSession;
class Amf3Writer;
class VmObject;

class Amf3CustomTypes {
public:
    virtual ~Amf3CustomTypes() = default;

    // True when the object was written here, its marker included.
    virtual bool writeCustom(Amf3Writer& writer, VmObject* object) = 0;
    // True when the marker's value was read here into value.
    virtual bool readCustom(Amf3ReadSession& reader, uint8_t marker, Atom& value) = 0;
};

} // namespace razuvez
