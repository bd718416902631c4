/*
 * Encodes values as AMF3, each as a marker byte followed by its payload, and passes the bytes to
 * writeBytes. writeValue picks the method from the value's type; containers wrap their body in
 * beginContainer and endContainer, which track the nesting depth that tells a top-level value from
 * a nested one. Strings, objects and traits met before are written as indexes into the context's
 * write tables. A reader numbers the same items in the order they arrive, so table entries must be
 * made in exactly the order of the bytes. Elements of arrays and object vectors are copied from
 * their own streams through TelemetryAmf3Reader::copyValues.
 */
#include "player/core/telemetry/TelemetryAmf3Writer.h"

#include <cstring>

#include "player/core/telemetry/Amf3Array.h"
#include "player/core/telemetry/Amf3CodecContext.h"
#include "player/core/telemetry/Amf3Containers.h"
#include "player/core/telemetry/Amf3Dictionary.h"
#include "player/core/telemetry/Amf3MemoryStream.h"
#include "player/core/telemetry/Amf3Object.h"
#include "player/core/telemetry/Amf3ObjectVector.h"
#include "player/core/telemetry/Amf3Value.h"
#include "player/core/telemetry/Amf3WriteTables.h"
#include "player/core/telemetry/TelemetryAmf3Reader.h"

namespace coreplayer {
namespace {

// The range of a signed 29-bit number, -2^28 to 2^28 - 1, which is what an AMF3 integer can hold.
constexpr int32_t kIntegerMin = -268435456;
constexpr int32_t kIntegerMax = 268435455;

} // namespace

void TelemetryAmf3Writer::writeU29(uint32_t value)
{
    // Drops the top three bits, so a negative integer keeps its 29-bit two's complement: -1
    // becomes 0x1FFFFFFF and goes out as FF FF FF FF.
    value &= 0x1FFFFFFFu;
    uint8_t bytes[4];
    size_t count = 0;
    if (value < 0x80u) {
        bytes[count++] = uint8_t(value);
    } else if (value < 0x4000u) {
        // Seven bits a byte, high bits first, with 0x80 meaning that another byte follows: 300
        // gives 82 2C.
        bytes[count++] = uint8_t((value >> 7) | 0x80u);
        bytes[count++] = uint8_t(value & 0x7Fu);
    } else if (value < 0x200000u) {
        bytes[count++] = uint8_t((value >> 14) | 0x80u);
        bytes[count++] = uint8_t(((value >> 7) & 0x7Fu) | 0x80u);
        bytes[count++] = uint8_t(value & 0x7Fu);
    } else {
        bytes[count++] = uint8_t((value >> 22) | 0x80u);
        bytes[count++] = uint8_t(((value >> 15) & 0x7Fu) | 0x80u);
        bytes[count++] = uint8_t(((value >> 8) & 0x7Fu) | 0x80u);
        // The fourth byte needs no continuation flag and carries eight bits, which makes 7 + 7 + 7
        // + 8 = 29.
        bytes[count++] = uint8_t(value & 0xFFu);
    }
    writeBytes(bytes, count);
}

void TelemetryAmf3Writer::writeDoubleBits(double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    uint8_t bytes[8];
    // Highest byte first whatever the machine's byte order: 1.0 starts with 3F F0.
    for (int i = 0; i < 8; ++i)
        bytes[i] = uint8_t(bits >> (56 - 8 * i));
    writeBytes(bytes, sizeof bytes);
}

void TelemetryAmf3Writer::endScalar()
{
    // Inside a container the value belongs to that container, which is counted once when it
    // closes.
    if (m_depth == 0)
        ++m_topLevelCount;
}

// The caller tests the range on its full-width value, before the narrowing to u29 could hide an
// overflow. A number that does not fit changes its wire type to double.
void TelemetryAmf3Writer::writeIntegerOrDouble(bool fits, uint32_t u29, double otherwise)
{
    if (fits) {
        writeByte(kAmf3Integer);
        writeU29(u29);
    } else {
        writeByte(kAmf3Double);
        writeDoubleBits(otherwise);
    }
    endScalar();
}

void TelemetryAmf3Writer::writeBoolean(bool value)
{
    writeByte(value ? kAmf3True : kAmf3False);
    endScalar();
}

void TelemetryAmf3Writer::writeInt(int32_t value)
{
    writeIntegerOrDouble(value >= kIntegerMin && value <= kIntegerMax, uint32_t(value), double(value));
}

void TelemetryAmf3Writer::writeUInt(uint32_t value)
{
    // The limit is the signed maximum although the value is unsigned: 268435456 would fit in 29
    // bits, but a reader would take it for -268435456, so it goes out as a double.
    writeIntegerOrDouble(value <= uint32_t(kIntegerMax), value, double(value));
}

void TelemetryAmf3Writer::writeUInt64(uint64_t value)
{
    // Values too large for an integer become doubles, which are exact for every whole number only
    // up to 2^53.
    writeIntegerOrDouble(value <= uint64_t(kIntegerMax), uint32_t(value), double(value));
}

void TelemetryAmf3Writer::writeInt64(int64_t value)
{
    writeIntegerOrDouble(value >= kIntegerMin && value <= kIntegerMax, uint32_t(value), double(value));
}

void TelemetryAmf3Writer::writeDouble(double value)
{
    writeByte(kAmf3Double);
    writeDoubleBits(value);
    endScalar();
}

void TelemetryAmf3Writer::writeString(const char* text)
{
    // Null text and empty text stay distinct: null is the null marker alone, empty is the string
    // marker and a zero length.
    if (!text) {
        writeByte(kAmf3Null);
    } else {
        writeByte(kAmf3String);
        writeStringBody(text);
    }
    // Strings and containers also call endTopLevelValue at depth 0, which endScalar does not.
    if (m_depth == 0) {
        ++m_topLevelCount;
        endTopLevelValue();
    }
}

void TelemetryAmf3Writer::writeStringBody(const char* text)
{
    // The length comes from strlen, so the text ends at its first zero byte; the overload with a
    // length takes any bytes.
    writeStringBody(text, text ? std::strlen(text) : 0);
}

void TelemetryAmf3Writer::writeStringBody(const char* bytes, size_t length)
{
    if (!bytes || length == 0) {
        // Length 0 with the low bit set. The empty string is never entered in the table or sent as
        // a reference, so it must not use up an index.
        writeByte(0x01);
        return;
    }
    Amf3WriteTables& tables = *m_context.writeTables();
    const int32_t index = tables.findString(std::string_view(bytes, length));
    if (index >= 0) {
        // A clear low bit marks a reference: index 3 is written as 6, while a new string of five
        // bytes starts with 11.
        writeU29(uint32_t(index) << 1);
        return;
    }
    // The table is bounded in both entries and bytes. A string over either limit is still reported
    // through skipString, because the reader numbers every nonempty literal and later references
    // would otherwise name the wrong string.
    if (tables.stringCount() < kMaxTableStrings && tables.stringBytes() + length <= kMaxTableStringBytes)
        tables.addStringN(bytes, length);
    else
        tables.skipString();
    writeU29(uint32_t(length) << 1 | 1u);
    writeBytes(reinterpret_cast<const uint8_t*>(bytes), length);
}

bool TelemetryAmf3Writer::beginContainer(uint8_t marker, Amf3RefObject* value, bool stored)
{
    // The depth rises even when false is returned, so every call needs its endContainer, whether
    // or not a body is written.
    ++m_depth;
    // A value nested too deeply is replaced by null, which keeps the stream well formed and bounds
    // the recursion.
    if (!value || m_depth > kMaxDepth) {
        writeByte(kAmf3Null);
        return false;
    }
    writeByte(marker);
    Amf3WriteTables& tables = *m_context.writeTables();
    const int32_t index = tables.findObject(value);
    if (index >= 0) {
        writeU29(uint32_t(index) << 1);
        return false;
    }
    // Entered before the body is written, so a member that leads back to this object finds its
    // index and ends the cycle with a reference.
    if (stored)
        tables.addObject(value);
    else
        tables.skipObject();
    return true;
}

void TelemetryAmf3Writer::endContainer()
{
    if (--m_depth == 0) {
        ++m_topLevelCount;
        endTopLevelValue();
    }
}

void TelemetryAmf3Writer::writeTraits(Amf3Object& object)
{
    const Amf3Traits& traits = object.traits();
    Amf3WriteTables& tables = *m_context.writeTables();
    const int32_t index = tables.findTraits(&traits);
    if (index >= 0) {
        // The low bits 01 say that the object is new but its traits are known: index 2 gives 9.
        writeU29(uint32_t(index) << 2 | 1u);
        return;
    }
    if (traits.keepOutOfTraitsTable())
        tables.skipTraits();
    else
        tables.addTraits(&traits);
    // The low bits 0011 announce new sealed traits and 1011 new dynamic ones, with the member
    // count above them: two members on a dynamic class give 32 + 11 = 43.
    writeU29(uint32_t(traits.memberCount()) << 4 | (traits.isDynamic() ? 11u : 3u));
    writeStringBody(traits.className());
    for (int32_t i = 0; i < traits.memberCount(); ++i)
        writeStringBody(traits.memberName(i));
}

void TelemetryAmf3Writer::writeObject(Amf3Object* object)
{
    if (beginContainer(kAmf3Object, object, object && !object->keepOutOfObjectTable())) {
        writeTraits(*object);
        // The sealed values carry no names, so they must come in the order and number of the names
        // in the traits.
        object->writeSealedMembers(*this);
        if (object->traits().isDynamic()) {
            while (const char* name = object->nextDynamicName()) {
                writeStringBody(name);
                object->writeDynamicValue(*this);
            }
            // An empty name ends the dynamic members, so no member's own name may be empty.
            writeStringBody(nullptr);
        }
    }
    endContainer();
}

void TelemetryAmf3Writer::writeDate(Amf3Date* date)
{
    if (beginContainer(kAmf3Date, date, true)) {
        // The low bit set means a date in full rather than a reference; the other bits are unused.
        writeByte(0x01);
        writeDoubleBits(date->milliseconds());
    }
    endContainer();
}

// Both streams are read from their start each time the array is written
// in full.
void TelemetryAmf3Writer::writeArray(Amf3Array* array)
{
    if (beginContainer(kAmf3Array, array, true)) {
        const int32_t dense = array->denseCount();
        // The dense count precedes the named part, though the dense values come last: three of
        // them give 7.
        writeU29(uint32_t(dense) << 1 | 1u);
        Amf3MemoryStream& associative = array->associative();
        associative.rewind(0);
        while (associative.available() > 0) {
            const char* name = array->nextAssociativeName();
            if (!name)
                break;
            writeStringBody(name);
            // Names and values alternate in the associative stream, so exactly one value is copied
            // after each name.
            TelemetryAmf3Reader::copyValues(array->associativeReader(), *this, 1);
        }
        // The empty name closes the named part and is written even when there are no named values.
        writeStringBody(nullptr);
        array->dense().rewind(0);
        TelemetryAmf3Reader::copyValues(array->denseReader(), *this, dense);
    }
    endContainer();
}

void TelemetryAmf3Writer::writeObjectVector(Amf3ObjectVector* vector)
{
    if (beginContainer(kAmf3ObjectVector, vector, true)) {
        writeU29(vector->length() << 1 | 1u);
        writeByte(vector->fixedLength() ? 1 : 0);
        // A vector without a type name is written with "*", the AMF3 name for any type.
        writeStringBody(vector->typeName() ? vector->typeName()->c_str() : "*");
        for (uint32_t i = 0; i < vector->length(); ++i) {
            // Each element sits in an array of its own as encoded bytes, so it is rewound and
            // copied as one value.
            Amf3Array& holder = vector->element(i);
            holder.dense().rewind(0);
            TelemetryAmf3Reader::copyValues(holder.denseReader(), *this, 1);
        }
    }
    endContainer();
}

void TelemetryAmf3Writer::writeXml(Amf3Xml* xml)
{
    const uint8_t marker = xml && xml->asDocument() ? kAmf3XmlDocument : kAmf3Xml;
    if (beginContainer(marker, xml, true)) {
        // The text follows its length directly and bypasses the string table, so it takes no
        // string index; only the XML object itself can be referenced.
        writeU29(uint32_t(xml->text().size()) << 1 | 1u);
        writeBytes(reinterpret_cast<const uint8_t*>(xml->text().data()), xml->text().size());
    }
    endContainer();
}

void TelemetryAmf3Writer::writeByteArray(Amf3MemoryStream* bytes)
{
    // A byte array over its caller's memory takes an index but no entry.
    if (beginContainer(kAmf3ByteArray, bytes, bytes && bytes->ownsBytes())) {
        writeU29(uint32_t(bytes->length()) << 1 | 1u);
        writeBytes(bytes->data(), bytes->length());
    }
    endContainer();
}

template <typename Vector>
void TelemetryAmf3Writer::writeNumberVector(Vector* vector, uint8_t marker)
{
    if (beginContainer(marker, vector, true)) {
        writeU29(vector->length() << 1 | 1u);
        writeByte(vector->fixedLength() ? 1 : 0);
        for (uint32_t i = 0; i < vector->length(); ++i) {
            const auto element = vector->get(i);
            // The element type fixes the width at compile time. Elements have no markers, and
            // 32-bit ones are full big-endian words, not U29s: -2 gives FF FF FF FE.
            if constexpr (sizeof(element) == 8) {
                writeDoubleBits(double(element));
            } else {
                const uint32_t bits = uint32_t(element);
                const uint8_t bytes[4] = {uint8_t(bits >> 24), uint8_t(bits >> 16), uint8_t(bits >> 8), uint8_t(bits)};
                writeBytes(bytes, sizeof bytes);
            }
        }
    }
    endContainer();
}

void TelemetryAmf3Writer::writeIntVector(Amf3NumberVector<int32_t, 13>* vector)
{
    writeNumberVector(vector, kAmf3IntVector);
}

void TelemetryAmf3Writer::writeUIntVector(Amf3NumberVector<uint32_t, 14>* vector)
{
    writeNumberVector(vector, kAmf3UIntVector);
}

void TelemetryAmf3Writer::writeDoubleVector(Amf3NumberVector<double, 15>* vector)
{
    writeNumberVector(vector, kAmf3DoubleVector);
}

void TelemetryAmf3Writer::writeDictionary(Amf3Dictionary* dictionary)
{
    if (beginContainer(kAmf3Dictionary, dictionary, true)) {
        // The count goes out first, so writeEntries must write exactly that many key and value
        // pairs.
        writeU29(dictionary->entryCount() << 1 | 1u);
        writeByte(dictionary->weakKeys() ? 1 : 0);
        dictionary->writeEntries(*this);
    }
    endContainer();
}

void TelemetryAmf3Writer::writeValue(const Amf3Value& value)
{
    // The object pointer is read from the payload only for object types; the casts below are
    // unchecked, so the type must match the object really held.
    Amf3RefObject* object = isAmf3ObjectType(value.type) ? value.payload.object : nullptr;
    switch (value.type) {
    case kAmf3False:
    case kAmf3True:
        writeBoolean(value.type == kAmf3True);
        return;
    case kAmf3Integer:
        writeInt(value.payload.integer);
        return;
    case kAmf3Double:
        writeDouble(value.payload.number);
        return;
    case kAmf3String:
        writeString(value.payload.text);
        return;
    case kAmf3XmlDocument:
    case kAmf3Xml:
        writeXml(static_cast<Amf3Xml*>(object));
        return;
    case kAmf3Date:
        writeDate(static_cast<Amf3Date*>(object));
        return;
    case kAmf3Array:
        writeArray(static_cast<Amf3Array*>(object));
        return;
    case kAmf3Object:
        writeObject(static_cast<Amf3Object*>(object));
        return;
    case kAmf3ObjectVector:
        writeObjectVector(static_cast<Amf3ObjectVector*>(object));
        return;
    case kAmf3ByteArray:
        writeByteArray(static_cast<Amf3MemoryStream*>(object));
        return;
    case kAmf3IntVector:
        writeIntVector(static_cast<Amf3IntVector*>(object));
        return;
    case kAmf3UIntVector:
        writeUIntVector(static_cast<Amf3UIntVector*>(object));
        return;
    case kAmf3DoubleVector:
        writeDoubleVector(static_cast<Amf3DoubleVector*>(object));
        return;
    case kAmf3Dictionary:
        writeDictionary(static_cast<Amf3Dictionary*>(object));
        return;
    default:
        // Undefined, null, empty and unknown types.
        writeByte(kAmf3Null);
        // The null still counts as a value, so an unknown type keeps its place in the sequence.
        endScalar();
        return;
    }
}

} // namespace coreplayer
