#pragma once

// The AMF0 form of script values, which byte streams of objectEncoding 0
// write: undefined, null, booleans, numbers as doubles, strings (long ones
// with a 32-bit length), dates, XML documents as their text, arrays as ECMA
// arrays and objects as anonymous or aliased objects with their public
// members, then their dynamic properties. Functions and movie clips travel as undefined; an
// object met again in the same value is a reference to its first writing.

#include <cstdint>
#include <optional>

#include "vm/builtins/bytes/Amf3Session.h"
#include "vm/builtins/bytes/DynamicPropertySink.h"
#include "vm/core/Atom.h"

namespace razuvez {
class ArrayObject;
class DataOutput;
class DateObject;
class String;
class Toplevel;
class VmObject;
} // namespace razuvez

namespace coreplayer {

class PlayerAmf0Writer final : public razuvez::DynamicPropertySink {
public:
    // strictArrays: an Array whose dynamic members are all indices goes as
    // a strict array (remoting writes them so), else as an ECMA array.
    PlayerAmf0Writer(razuvez::Toplevel* toplevel, razuvez::DataOutput& output, bool strictArrays = false);

    // Nesting deeper than this raises RangeError 2006.
    void limitNesting(uint32_t depth);
    // The classes whose member names were collected: one record per class,
    // however many of its objects were written.
    uint32_t traitsRecords() const { return m_session ? m_session->traitsCount() : 0; }

    void writeValue(razuvez::Atom value);
    // What the script's dynamic-property writer hands its output: a member
    // name, then the value.
    void writeDynamicProperty(razuvez::String* name, razuvez::Atom value) override;
    // Numbers an object that holds the values about to be written without
    // writing it: a shared object's data are reference 0 of its file, as the
    // older engine writes and reads them, so the first value's object is 1.
    void numberHolder(razuvez::VmObject* holder);

private:
    void writeU8(uint8_t value);
    void writeU16(uint16_t value);
    void writeU32(uint32_t value);
    void writeDouble(double value);
    // A member name: 16-bit length, then its UTF-8 bytes (RangeError 2006
    // for names longer than that).
    void writeName(razuvez::String* name);
    void writeString(razuvez::String* value);
    void writeObjectValue(razuvez::VmObject* object);
    // The reference to an object written before; false after entering it.
    bool writeReference(razuvez::VmObject* object);
    void writeDate(razuvez::DateObject* date);
    // Its text, with a 32-bit length.
    void writeXmlDocument(razuvez::VmObject* document);
    void writeArray(razuvez::ArrayObject* array);
    bool hasOnlyIndexMembers(razuvez::ArrayObject* array);
    void writeStrictArray(razuvez::ArrayObject* array);
    void writeObject(razuvez::VmObject* object);
    void writeSealedMembers(razuvez::VmObject* object);
    void writeDynamicMembers(razuvez::VmObject* object);
    // The members ObjectEncoding's dynamic-property writer chooses; false
    // when none is set.
    bool writeDynamicMembersByWriter(razuvez::VmObject* object);
    // Made at the first object: a message of numbers and strings, as most
    // commands are, never allocates its tables.
    razuvez::Amf3Session& session();

    razuvez::Toplevel* m_toplevel;
    razuvez::DataOutput& m_output;
    // Its object table numbers the objects written; its traits records
    // keep each class's member names.
    std::optional<razuvez::Amf3Session> m_session;
    uint32_t m_nestingLimit = razuvez::Amf3Session::kMaximumDepth;
    const bool m_strictArrays;
};

} // namespace coreplayer
