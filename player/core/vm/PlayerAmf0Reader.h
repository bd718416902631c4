#pragma once

// Reads one script value in the AMF0 form, as byte streams of
// objectEncoding 0 read it: numbers, booleans, strings, objects (anonymous,
// ECMA arrays, or of the class registered for their alias), references to
// objects read before, strict arrays, dates and XML documents (a new
// XMLDocument parsed from their text). The markers that carry no value
// give undefined.

#include <cstdint>
#include <optional>

#include "vm/builtins/bytes/Amf3Session.h"
#include "vm/core/Atom.h"

namespace razuvez {
class DataInput;
class String;
class Toplevel;
class VmObject;
} // namespace razuvez

namespace coreplayer {

class PlayerAmf0Reader {
public:
    // The toplevel is a player's (its API classes make the documents).
    PlayerAmf0Reader(razuvez::Toplevel* toplevel, razuvez::DataInput& input);

    // EOFError 2030 when the bytes end early; RangeError 2006 for a
    // reference to no object read before.
    razuvez::Atom readValue();
    // Nesting deeper than this raises RangeError 2006.
    void limitNesting(uint32_t depth);
    // The object the values read go into, numbered before them (a shared
    // object's data are reference 0 of its file).
    void numberHolder(razuvez::VmObject* holder);

private:
    razuvez::Atom readValueOf(uint8_t marker);
    uint8_t readU8();
    uint16_t readU16();
    uint32_t readU32();
    double readDouble();
    razuvez::String* readUtf8(uint32_t length);
    razuvez::Atom readReference();
    razuvez::Atom readStrictArray();
    razuvez::Atom readDate();
    razuvez::Atom readXmlDocument();
    // Marker 3, 8 or 16: the object, entered in the list, then its members
    // up to the end marker.
    razuvez::Atom readObject(uint8_t marker);
    razuvez::VmObject* newObjectFor(uint8_t marker);
    // Made at the first object: a message of numbers and strings never
    // allocates its tables.
    razuvez::Amf3Session& session();

    razuvez::Toplevel* m_toplevel;
    razuvez::DataInput& m_input;
    // Its object list numbers the objects read.
    std::optional<razuvez::Amf3Session> m_session;
    uint32_t m_nestingLimit = razuvez::Amf3Session::kMaximumDepth;
};

} // namespace coreplayer
