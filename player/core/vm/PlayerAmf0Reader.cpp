/*
 * Decodes one AMF0 value by reading a marker byte and branching on it, with containers calling
 * back into the same branch for their members. Objects, arrays, dates and XML documents enter the
 * session's object list as they are met, and a reference marker later picks one by its 16-bit
 * position. The order of those entries is therefore part of the format: adding, dropping or moving
 * one shifts the references that follow. The session is made on first need and carries both that
 * list and the nesting count.
 */
#include "player/core/vm/PlayerAmf0Reader.h"

#include <cmath>
#include <cstring>

#include "player/core/vm/Amf0Bytes.h"
#include "player/core/vm/Amf0Marker.h"
#include "player/core/vm/PlayerToplevel.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/builtins/bytes/DataInput.h"
#include "vm/builtins/date/DateClass.h"
#include "vm/builtins/date/DateObject.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/core/VmObject.h"

namespace coreplayer {

namespace {

// Raised both for a reference to an unknown position and for nesting beyond the limit.
constexpr int32_t kErrIndexOutOfBounds = 2006;
// The largest time a Date holds, in milliseconds either side of 1970.
constexpr double kLargestTime = 8.64e15;

} // namespace

// The input is held by reference, so it must outlive the reader.
PlayerAmf0Reader::PlayerAmf0Reader(razuvez::Toplevel* toplevel, razuvez::DataInput& input)
    : m_toplevel(toplevel), m_input(input)
{
}

void PlayerAmf0Reader::limitNesting(uint32_t depth)
{
    // Kept here as well, because session() applies it when the session is made after this call.
    m_nestingLimit = depth;
    if (m_session)
        m_session->limitNesting(depth);
}

razuvez::Amf3Session& PlayerAmf0Reader::session()
{
    if (!m_session) {
        m_session.emplace(m_toplevel);
        m_session->initForReading();
        m_session->limitNesting(m_nestingLimit);
    }
    return *m_session;
}

// ---- Bytes: AMF0 numbers are big-endian whatever the stream's order ---------------

uint8_t PlayerAmf0Reader::readU8()
{
    uint8_t value;
    m_input.read(&value, 1);
    return value;
}

uint16_t PlayerAmf0Reader::readU16()
{
    uint8_t bytes[2];
    m_input.read(bytes, 2);
    return Amf0Bytes::loadU16(bytes);
}

uint32_t PlayerAmf0Reader::readU32()
{
    uint8_t bytes[4];
    m_input.read(bytes, 4);
    return Amf0Bytes::loadU32(bytes);
}

double PlayerAmf0Reader::readDouble()
{
    uint8_t bytes[8];
    m_input.read(bytes, 8);
    return Amf0Bytes::loadDouble(bytes);
}

razuvez::String* PlayerAmf0Reader::readUtf8(uint32_t length) { return m_input.readUTFBytes(length); }

// ---- Values -------------------------------------------------------------------------

razuvez::Atom PlayerAmf0Reader::readValue() { return readValueOf(readU8()); }

// Must come before the first value is read: the holder then takes position 0 and the first object
// read takes 1.
void PlayerAmf0Reader::numberHolder(razuvez::VmObject* holder) { session().addReadObject(holder->toAtom()); }

// A marker without a case gives undefined and consumes nothing after itself.
razuvez::Atom PlayerAmf0Reader::readValueOf(uint8_t marker)
{
    switch (marker) {
    case Amf0Marker::kNumber:
        return m_toplevel->core()->atomFromDouble(readDouble());
    case Amf0Marker::kBoolean:
        // Any non-zero byte counts as true.
        return readU8() ? razuvez::trueAtom : razuvez::falseAtom;
    case Amf0Marker::kString:
        return readUtf8(readU16())->toAtom();
    case Amf0Marker::kLongString:
        return readUtf8(readU32())->toAtom();
    case Amf0Marker::kObject:
    case Amf0Marker::kEcmaArray:
    case Amf0Marker::kTypedObject:
        return readObject(marker);
    case Amf0Marker::kNull:
        return razuvez::nullObjectAtom;
    case Amf0Marker::kReference:
        return readReference();
    case Amf0Marker::kStrictArray:
        return readStrictArray();
    case Amf0Marker::kDate:
        return readDate();
    case Amf0Marker::kXmlDocument:
        return readXmlDocument();
    default:
        return razuvez::undefinedAtom;
    }
}

razuvez::Atom PlayerAmf0Reader::readReference()
{
    const razuvez::Atom object = session().readObject(readU16());
    // Undefined stands for a position with no entry, since what enters the list is always an
    // object.
    if (object == razuvez::undefinedAtom)
        m_toplevel->throwRangeError(kErrIndexOutOfBounds);
    return object;
}

razuvez::Atom PlayerAmf0Reader::readStrictArray()
{
    razuvez::ArrayObject* array = razuvez::ArrayClass::of(m_toplevel)->newArray(0);
    // Entered before its elements are read, so the array's number is lower than theirs and an
    // element can refer back to the array.
    session().addReadObject(array->toAtom());
    const uint32_t count = readU32();
    // Every element takes at least its marker: a count beyond the bytes
    // left is refused before the array grows to it.
    m_input.checkAvailable(count);
    array->setLength(count);
    m_toplevel->core()->checkStack(m_toplevel);
    if (!session().enterNesting())
        m_toplevel->throwRangeError(kErrIndexOutOfBounds);
    for (uint32_t i = 0; i < count; ++i)
        array->setByIndex(i, readValue());
    session().leaveNesting();
    return array->toAtom();
}

razuvez::Atom PlayerAmf0Reader::readXmlDocument()
{
    // The text holds no values that could take a number, so entering the document after parsing
    // keeps the order.
    const razuvez::Atom document = PlayerToplevel::from(m_toplevel)->newXmlDocument(readUtf8(readU32()));
    session().addReadObject(document);
    return document;
}

razuvez::Atom PlayerAmf0Reader::readDate()
{
    double time = readDouble();
    // The writer's time zone: the time is universal.
    readU16();
    if (!std::isfinite(time) || std::fabs(time) > kLargestTime)
        time = std::nan("");
    else
        time = std::trunc(time) + 0.0;
    razuvez::DateObject* date = razuvez::DateClass::of(m_toplevel)->newDate(time);
    session().addReadObject(date->toAtom());
    return date->toAtom();
}

razuvez::VmObject* PlayerAmf0Reader::newObjectFor(uint8_t marker)
{
    // The count sets the array's length and nothing else: the elements still come as name and
    // value pairs, which readObject reads up to the end marker.
    if (marker == Amf0Marker::kEcmaArray) {
        const uint32_t length = readU32();
        razuvez::ArrayObject* array = razuvez::ArrayClass::of(m_toplevel)->newArray(0);
        array->setLength(length);
        return array;
    }
    razuvez::VmObject* classObject = marker == Amf0Marker::kTypedObject
                                         ? m_toplevel->classForAlias(readUtf8(readU16()))
                                         : m_toplevel->builtinClass(razuvez::Toplevel::kObjectClassId);
    // Slot 0 is the receiver and is not counted, hence an argument count of 0.
    razuvez::Atom argv[1] = {classObject->toAtom()};
    return razuvez::atomObject(classObject->construct(0, argv));
}

razuvez::Atom PlayerAmf0Reader::readObject(uint8_t marker)
{
    razuvez::VmObject* object = newObjectFor(marker);
    // Entered before the members, so that a member may refer to the object that holds it.
    session().addReadObject(object->toAtom());
    // Members recurse through readValueOf, so both the stack check and the nesting count come
    // before the first of them.
    m_toplevel->core()->checkStack(m_toplevel);
    if (!session().enterNesting())
        m_toplevel->throwRangeError(kErrIndexOutOfBounds);
    razuvez::VmCore* core = m_toplevel->core();
    for (;;) {
        // The name precedes the marker even at the end, where the writer puts an empty one. The
        // loop stops on the marker alone and drops whatever name came with it.
        razuvez::String* name = core->internStringObject(readUtf8(readU16()));
        const uint8_t valueMarker = readU8();
        if (valueMarker == Amf0Marker::kObjectEnd)
            break;
        m_toplevel->setPublicProperty(object->toAtom(), name, readValueOf(valueMarker));
    }
    session().leaveNesting();
    return object->toAtom();
}

} // namespace coreplayer
