#pragma once

// Writes one value as AMF3 through an output stream, entering strings,
// complex objects and traits in the session's tables as it goes.

#include <cstdint>

#include "vm/core/Atom.h"

namespace razuvez {

class Amf3Session;
enum class BuiltinType : uint8_t;
class Traits;
class TraitsMetadata;
struct Amf3TraitsInfo;
class ArrayObject;
class ByteArrayObject;
class DateObject;
class DictionaryObject;
class VectorBaseObject;
class DataOutput;
class String;
class Toplevel;
class VmObject;
class XmlObject;

class Amf3Writer {
public:
    // Values of int kind in this range go as integers, all others as doubles.
    static constexpr int64_t kSmallestInteger = -(int64_t(1) << 28);
    static constexpr int64_t kLargestInteger = (int64_t(1) << 28) - 1;
    static constexpr uint32_t kLargestU29 = 0x1FFFFFFF;

    Amf3Writer(Amf3Session& session, DataOutput& output);

    void writeValue(Atom value);
    void writeMarker(uint8_t marker);
    // RangeError 2006 above 0x1FFFFFFF.
    void writeU29(uint32_t value);
    void writeStringBody(String* s);
    // True when the object was written as a reference to an earlier one;
    // else it enters the object table.
    bool writeObjectReference(VmObject* object);
    // An inline text body: its UTF-8 length as U29 (length << 1 | 1), then
    // the bytes.
    void writeTextBody(String* text);
    // The public variables and read-write properties that are not
    // Transient, the class's own first, entered in the session's names: the
    // members an object of the traits is written with (the player's AMF0
    // writer lists the same).
    void collectMembers(Traits* traits, Amf3TraitsInfo& info);

private:
    void writeNumber(Atom value);
    void writeObjectValue(VmObject* object);
    void writeXml(XmlObject* xml);
    void writeDate(DateObject* date);
    void writeByteArray(ByteArrayObject* bytes);
    void writeDictionary(DictionaryObject* dictionary);
    // The kind is the vector's builtin type: int, uint, Number or objects.
    void writeVector(VectorBaseObject* vector, BuiltinType kind);
    // "*" for Vector.<*>, else the element class's alias ("" for none).
    String* elementTypeName(VectorBaseObject* vector);
    // Whether the object is an instance of the builtin class or a subclass.
    bool isInstanceOf(VmObject* object, uint32_t classId) const;
    void writeArray(ArrayObject* array);
    void writeObject(VmObject* object);
    // The traits record of the object's class, entered or referred to.
    Amf3TraitsInfo writeObjectTraits(VmObject* object);
    bool hasMemberNamed(const Amf3TraitsInfo& info, String* name) const;
    // Carrying "Transient" metadata: on the variable, or on the getter or
    // the setter of a property.
    bool isTransient(TraitsMetadata* metadata, uintptr_t binding) const;
    void writeInlineTraitsHeader(const Amf3TraitsInfo& info);
    void writeDynamicProperties(VmObject* object);
    // Through the registered writer of ObjectEncoding, when one is set.
    bool writeDynamicPropertiesByWriter(VmObject* object);
    void writeExternal(VmObject* object);
    bool isExternalizable(Traits* traits) const;
    // The dense count: indices from 0 up to the first missing one or the
    // first function.
    uint32_t denseCount(ArrayObject* array);
    bool isFunction(Atom value) const;
    // The length as U29 (length << 1 | 1).
    void writeInlineLength(uint64_t length);

    Amf3Session& m_session;
    DataOutput& m_output;
    Toplevel* const m_toplevel;
};

} // namespace razuvez
