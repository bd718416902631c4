#pragma once

// The reading side of one AMF3 readObject call: reads a value from an input
// stream, resolving references through the lists of the Amf3Session it
// shares with the writer. The input comes from outside: every length, index
// and nesting level is checked before it is used.

#include <cstdint>

#include "vm/core/Atom.h"

namespace razuvez {

class Amf3Session;
class ClassClosure;
class DataInput;
class String;
class Toplevel;
class VmObject;
struct Amf3TraitsInfo;

class Amf3ReadSession {
public:
    Amf3ReadSession(Amf3Session& session, DataInput& input);

    Atom readValue();
    uint32_t readU29();
    String* readStringBody();
    // The referenced object when the U29 says reference, else 0.
    Atom objectReference(uint32_t header);
    String* readUtf8(uint32_t byteCount);
    Amf3Session& session() const { return m_session; }

private:
    Atom readMarkedValue(uint8_t marker);
    Atom readComplexValue(uint8_t marker);
    Atom readXml(uint32_t header);
    Atom readArray(uint32_t header);
    Atom readByteArray(uint32_t header);
    Atom readDictionary(uint32_t header);
    Atom readDate(uint32_t header);
    // Markers 13 to 15: elements of 4 or 8 bytes.
    Atom readNumericVector(uint8_t marker, uint32_t header);
    Atom readObjectVector(uint32_t header);
    // The builtin class, constructed with the arguments.
    Atom construct(uint32_t classId, int32_t argc, Atom* argv);
    Atom readObject(uint32_t header);
    Amf3TraitsInfo readTraits(uint32_t header);
    ClassClosure* classForAlias(String* alias);
    void readExternal(VmObject* object);
    // A member that cannot be stored is reported on the console and skipped.
    void storeProperty(VmObject* object, String* name, Atom value);
    [[noreturn]] void throwOutOfBounds();
    [[noreturn]] void throwInvalidParameter();

    Amf3Session& m_session;
    DataInput& m_input;
    Toplevel* const m_toplevel;
};

} // namespace razuvez
