/*
 * Encodes script values as AMF0: writeValue picks a marker from the atom's kind, and objects go on
 * to the date, array, document or plain object form, which call writeValue again for their
 * contents. The session's object table gives each object a number when it is first met, in the
 * order in which the reader will number it, so a second meeting becomes a short reference. The
 * same session keeps the collected member names of each class. Objects and ECMA arrays end with an
 * empty name and the end marker.
 */
#include "player/core/vm/PlayerAmf0Writer.h"

#include <cmath>
#include <cstring>

#include "player/core/vm/Amf0Bytes.h"
#include "player/core/vm/Amf0Marker.h"
#include "player/core/vm/PinnedApiClasses.h"
#include "player/core/vm/PlayerToplevel.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/builtins/bytes/Amf3Writer.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/bytes/DataOutput.h"
#include "vm/builtins/bytes/ObjectEncodingClass.h"
#include "vm/builtins/bytes/ObjectStreamClass.h"
#include "vm/builtins/bytes/ObjectStreamObject.h"
#include "vm/builtins/date/DateMath.h"
#include "vm/builtins/date/DateObject.h"
#include "vm/core/String.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/core/VmObject.h"

namespace coreplayer {

namespace {

constexpr int32_t kErrIndexOutOfBounds = 2006;
// Counted in UTF-8 bytes, not characters: 30000 characters of three bytes each make 90000 and are
// too long.
constexpr uint32_t kLargestShortLength = 0xFFFF;
constexpr uint32_t kLargestReference = 0xFFFF;

// Walks up the base classes, so an instance of a class derived from a function type counts too.
// Null and values that are not objects give false.
bool isFunction(razuvez::Atom value)
{
    if (!razuvez::isObjectAtom(value) || razuvez::isNull(value))
        return false;
    for (const razuvez::Traits* t = razuvez::atomObject(value)->traits(); t; t = t->base()) {
        if (t->builtinType() == razuvez::BuiltinType::Function || t->builtinType() == razuvez::BuiltinType::MethodClosure)
            return true;
    }
    return false;
}

} // namespace

// The output is held by reference, so it must outlive the writer.
PlayerAmf0Writer::PlayerAmf0Writer(razuvez::Toplevel* toplevel, razuvez::DataOutput& output, bool strictArrays)
    : m_toplevel(toplevel), m_output(output), m_strictArrays(strictArrays)
{
}

void PlayerAmf0Writer::limitNesting(uint32_t depth)
{
    // Stored even without a session, because session() passes it on when it makes one.
    m_nestingLimit = depth;
    if (m_session)
        m_session->limitNesting(depth);
}

razuvez::Amf3Session& PlayerAmf0Writer::session()
{
    if (!m_session) {
        m_session.emplace(m_toplevel);
        m_session->limitNesting(m_nestingLimit);
    }
    return *m_session;
}

// ---- Bytes: AMF0 numbers are big-endian whatever the stream's order ---------------

void PlayerAmf0Writer::writeU8(uint8_t value) { m_output.write(&value, 1); }

void PlayerAmf0Writer::writeU16(uint16_t value)
{
    uint8_t bytes[2];
    Amf0Bytes::storeU16(bytes, value);
    m_output.write(bytes, 2);
}

void PlayerAmf0Writer::writeU32(uint32_t value)
{
    uint8_t bytes[4];
    Amf0Bytes::storeU32(bytes, value);
    m_output.write(bytes, 4);
}

void PlayerAmf0Writer::writeDouble(double value)
{
    uint8_t bytes[8];
    Amf0Bytes::storeDouble(bytes, value);
    m_output.write(bytes, 8);
}

void PlayerAmf0Writer::writeName(razuvez::String* name)
{
    const razuvez::StringUtf8View utf8(name);
    // Checked before the length goes out, so a name that is too long leaves none of its own bytes
    // in the output.
    if (uint32_t(utf8.length()) > kLargestShortLength)
        m_toplevel->throwRangeError(kErrIndexOutOfBounds);
    writeU16(uint16_t(utf8.length()));
    m_output.write(utf8.c_str(), uint32_t(utf8.length()));
}

void PlayerAmf0Writer::writeString(razuvez::String* value)
{
    const razuvez::StringUtf8View utf8(value);
    // A string of 65535 bytes still takes the 16-bit form; one of 65536 takes the long marker and
    // a 32-bit length.
    if (uint32_t(utf8.length()) <= kLargestShortLength) {
        writeU8(Amf0Marker::kString);
        writeU16(uint16_t(utf8.length()));
    } else {
        writeU8(Amf0Marker::kLongString);
        writeU32(uint32_t(utf8.length()));
    }
    m_output.write(utf8.c_str(), uint32_t(utf8.length()));
}

// ---- Values -------------------------------------------------------------------------

void PlayerAmf0Writer::writeValue(razuvez::Atom value)
{
    // Undefined and null are settled first, so the string and object cases below have something to
    // take out of the atom.
    if (value == razuvez::undefinedAtom)
        return writeU8(Amf0Marker::kUndefined);
    if (razuvez::isNull(value))
        return writeU8(Amf0Marker::kNull);
    switch (razuvez::atomKind(value)) {
    case razuvez::kBooleanType:
        writeU8(Amf0Marker::kBoolean);
        return writeU8(razuvez::atomBoolean(value) ? 1 : 0);
    case razuvez::kStringType:
        return writeString(razuvez::atomString(value));
    case razuvez::kNamespaceType:
        return writeU8(Amf0Marker::kUnsupported);
    case razuvez::kObjectType:
        return writeObjectValue(razuvez::atomObject(value));
    // Numbers of either kind go as doubles: an integer 5 is written as 5.0.
    default:
        writeU8(Amf0Marker::kNumber);
        return writeDouble(m_toplevel->core()->convertToNumber(value));
    }
}

void PlayerAmf0Writer::writeObjectValue(razuvez::VmObject* object)
{
    PlayerToplevel* toplevel = PlayerToplevel::from(m_toplevel);
    // Tested before writeReference, so that what travels as undefined takes no number. The reader
    // enters nothing for undefined, and a number used up here would shift later references.
    if (isFunction(object->toAtom()) || toplevel->isApiInstance(object, pinnedApi::zephyl_display_MovieClip))
        return writeU8(Amf0Marker::kUndefined);
    if (writeReference(object))
        return;
    // A document is plain text with nothing nested in it, so it leaves before the nesting count is
    // raised.
    if (toplevel->isApiInstance(object, pinnedApi::zephyl_xml_XMLDocument))
        return writeXmlDocument(object);
    m_toplevel->core()->checkStack(m_toplevel);
    if (!session().enterNesting())
        m_toplevel->throwRangeError(kErrIndexOutOfBounds);
    if (razuvez::DateObject* date = razuvez::DateObject::fromAtom(object->toAtom()))
        writeDate(date);
    else if (razuvez::ArrayObject* array = object->asArrayObject())
        writeArray(array);
    else
        writeObject(object);
    session().leaveNesting();
}

bool PlayerAmf0Writer::writeReference(razuvez::VmObject* object)
{
    // A negative result means the object was new and has just been entered. The first object met
    // gets 0, so meeting it again writes reference 0.
    const int64_t index = session().findOrAddObject(object);
    // Past the 16 bits of a reference, an object is written in full again.
    if (index < 0 || index > int64_t(kLargestReference))
        return false;
    writeU8(Amf0Marker::kReference);
    writeU16(uint16_t(index));
    return true;
}

void PlayerAmf0Writer::writeDate(razuvez::DateObject* date)
{
    const double time = date->time();
    writeU8(Amf0Marker::kDate);
    writeDouble(time);
    // An invalid date has no offset to compute and gets 0. The cast through int16_t keeps the sign
    // bits: -300 minutes is written as 0xFED4. PlayerAmf0Reader reads this field and drops it.
    const double offset = std::isfinite(time) ? razuvez::DateMath::timezoneOffsetMinutes(time) : 0;
    writeU16(uint16_t(int16_t(offset)));
}

void PlayerAmf0Writer::writeXmlDocument(razuvez::VmObject* document)
{
    // The text is made before the marker is written, so a conversion that throws leaves no marker
    // behind.
    const razuvez::StringUtf8View utf8(m_toplevel->core()->convertToString(document->toAtom()));
    writeU8(Amf0Marker::kXmlDocument);
    writeU32(uint32_t(utf8.length()));
    m_output.write(utf8.c_str(), uint32_t(utf8.length()));
}

void PlayerAmf0Writer::writeArray(razuvez::ArrayObject* array)
{
    if (m_strictArrays && hasOnlyIndexMembers(array))
        return writeStrictArray(array);
    writeU8(Amf0Marker::kEcmaArray);
    // This is the array's length, not the number of pairs that follow. An array of a number, a
    // function and a string writes 3, then pairs for "0" and "2".
    writeU32(array->getLength());
    writeDynamicMembers(array);
    writeU16(0);
    writeU8(Amf0Marker::kObjectEnd);
}

// Accepts names made of decimal digits, such as "0" or "12", and refuses "x", "-1" or "1.5".
// Function members are passed over, since they would not be written as named members either. An
// array without members gives true.
bool PlayerAmf0Writer::hasOnlyIndexMembers(razuvez::ArrayObject* array)
{
    razuvez::VmCore* core = m_toplevel->core();
    for (int32_t i = array->nextIndex(0); i > 0; i = array->nextIndex(i)) {
        if (isFunction(array->valueAtIndex(i)))
            continue;
        const razuvez::StringUtf8View name(core->convertToString(array->nameAtIndex(i)));
        if (name.length() == 0)
            return false;
        for (int32_t c = 0; c < name.length(); ++c) {
            if (name.c_str()[c] < '0' || name.c_str()[c] > '9')
                return false;
        }
    }
    return true;
}

// The length is taken once, and each position then writes exactly one value, a function as
// undefined, so the count stays right and later elements keep their places.
void PlayerAmf0Writer::writeStrictArray(razuvez::ArrayObject* array)
{
    const uint32_t length = array->getLength();
    writeU8(Amf0Marker::kStrictArray);
    writeU32(length);
    for (uint32_t i = 0; i < length; ++i) {
        const razuvez::Atom element = array->getByIndex(i);
        if (isFunction(element))
            writeU8(Amf0Marker::kUndefined);
        else
            writeValue(element);
    }
}

void PlayerAmf0Writer::writeObject(razuvez::VmObject* object)
{
    razuvez::String* alias = m_toplevel->aliasForTraits(object->traits());
    if (alias->isEmpty()) {
        writeU8(Amf0Marker::kObject);
    } else {
        writeU8(Amf0Marker::kTypedObject);
        writeName(alias);
    }
    writeSealedMembers(object);
    // The script's own writer, when one is set, replaces the plain enumeration; the two are not
    // combined.
    if (object->traits()->isDynamic() && !writeDynamicMembersByWriter(object))
        writeDynamicMembers(object);
    writeU16(0);
    writeU8(Amf0Marker::kObjectEnd);
}

void PlayerAmf0Writer::writeSealedMembers(razuvez::VmObject* object)
{
    razuvez::Traits* traits = object->traits();
    razuvez::Amf3TraitsInfo info;
    // The first object of a class collects its member names and later ones reuse the record. The
    // alias stored in it is not written here, as writeObject has already dealt with it.
    const int64_t known = session().findTraits(traits);
    if (known >= 0) {
        info = session().traitsAt(uint32_t(known));
    } else {
        info.alias = m_toplevel->aliasForTraits(traits);
        info.dynamic = traits->isDynamic();
        razuvez::Amf3Writer(session(), m_output).collectMembers(traits, info);
        // Recorded before any value is written, so a member of the same class finds the record
        // instead of collecting again.
        session().addWrittenTraits(traits, info);
    }
    for (uint32_t i = 0; i < info.nameCount; ++i) {
        // Looked up by index each time, from a copied record, because writeValue may meet other
        // classes and add their names to the same list.
        razuvez::String* name = session().name(info.firstName + i);
        writeName(name);
        writeValue(m_toplevel->getPublicProperty(object->toAtom(), name));
    }
}

bool PlayerAmf0Writer::writeDynamicMembersByWriter(razuvez::VmObject* object)
{
    razuvez::ObjectEncodingClass* encoding = razuvez::ObjectEncodingClass::existing(m_toplevel);
    razuvez::VmObject* writer = encoding ? encoding->dynamicPropertyWriter() : nullptr;
    if (!writer)
        return false;
    razuvez::VmCore* core = m_toplevel->core();
    const razuvez::Atom method =
        m_toplevel->getPublicProperty(writer->toAtom(), core->internLatin1("writeDynamicProperties"));
    // True although nothing was written: a writer without a usable method suppresses the dynamic
    // members instead of falling back to enumeration.
    if (!razuvez::isObjectAtom(method) || razuvez::isNull(method))
        return true;
    razuvez::ObjectStreamObject* output =
        razuvez::ObjectStreamClass::newStream(m_toplevel, razuvez::builtin::classes::zephyl_net_DynamicPropertyOutput);
    output->bindPropertySink(this);
    // Slot 0 is the receiver, so three entries make two arguments: the object and the output.
    razuvez::Atom argv[3] = {writer->toAtom(), object->toAtom(), output->toAtom()};
    output->callWhileBound(method, 2, argv);
    return true;
}

// Unlike writeDynamicMembers, this keeps the name of a function value, which writeValue sends as
// undefined.
void PlayerAmf0Writer::writeDynamicProperty(razuvez::String* name, razuvez::Atom value)
{
    writeName(name);
    writeValue(value);
}

// Must come before the first object is written, or the holder gets a number other than 0.
void PlayerAmf0Writer::numberHolder(razuvez::VmObject* holder) { session().findOrAddObject(holder); }

void PlayerAmf0Writer::writeDynamicMembers(razuvez::VmObject* object)
{
    razuvez::VmCore* core = m_toplevel->core();
    // Enumeration starts from 0 and ends when nextIndex gives no positive index.
    for (int32_t i = object->nextIndex(0); i > 0; i = object->nextIndex(i)) {
        const razuvez::Atom value = object->valueAtIndex(i);
        razuvez::String* name = core->convertToString(object->nameAtIndex(i));
        // An empty name is skipped because a zero length introduces the end marker. A function is
        // left out together with its name.
        if (name->length() == 0 || isFunction(value))
            continue;
        writeName(name);
        writeValue(value);
    }
}

} // namespace coreplayer
