/*
 * Decodes AMF3 bytes into values and objects over the tables of one codec context. Each typed read
 * takes a marker through peekMarker, and strings and containers then a U29 header that either
 * names an earlier entry or opens a body. Containers share one path: openContainer settles null,
 * references and failures, enterObject files the new object in the tables, and those that hold
 * other values are bracketed by beginObjectRead and finishObjectRead. A failure moves m_state away
 * from kGood, after which the primitive reads consume nothing more. Objects come out with one
 * reference for the caller.
 */
#include "player/core/telemetry/TelemetryAmf3Reader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "player/core/telemetry/Amf3Array.h"
#include "player/core/telemetry/Amf3CodecContext.h"
#include "player/core/telemetry/Amf3Containers.h"
#include "player/core/telemetry/Amf3Dictionary.h"
#include "player/core/telemetry/Amf3GenericObject.h"
#include "player/core/telemetry/Amf3MemoryStream.h"
#include "player/core/telemetry/Amf3ObjectVector.h"
#include "player/core/telemetry/Amf3ReadTables.h"
#include "player/core/telemetry/Amf3Value.h"
#include "player/core/telemetry/TelemetryAmf3Writer.h"

namespace coreplayer {
namespace {

// readValue's switch names every marker below this one, so its default case can only be the
// dictionary.
constexpr uint8_t kHighestMarker = kAmf3Dictionary;

// The low bit of a header tells the two forms apart: 6 (binary 110) refers to table entry 3, while
// 7 (binary 111) opens a body with 3 as its length or count.
bool isReference(uint32_t header) { return (header & 1u) == 0; }

// The caller's reference on what a read made, taken once the read is
// over, so that a cycle group closed by then counts it as from outside.
template <typename Object>
Object* handOut(Object* object)
{
    object->retain();
    return object;
}

} // namespace

// The marker is taken from the input at once but kept in m_cachedMarker, so peeking twice gives
// the same byte. Whoever consumes it clears m_hasCachedMarker; a read that did not would meet the
// old marker again at the next value.
uint8_t TelemetryAmf3Reader::peekMarker()
{
    if (m_state != kGood)
        return kNoMarker;
    if (m_hasCachedMarker)
        return m_cachedMarker;
    if (available() == 0) {
        fail(kShortOfData);
        return kNoMarker;
    }
    uint8_t marker = kNoMarker;
    readBytes(&marker, 1);
    m_cachedMarker = marker;
    m_hasCachedMarker = true;
    return marker;
}

bool TelemetryAmf3Reader::expectMarker(std::initializer_list<uint8_t> accepted, uint8_t& marker)
{
    return expectMarker(accepted.begin(), accepted.size(), marker);
}

bool TelemetryAmf3Reader::expectMarker(const uint8_t* accepted, size_t count, uint8_t& marker)
{
    marker = peekMarker();
    if (m_state != kGood)
        return false;
    m_hasCachedMarker = false;
    if (std::find(accepted, accepted + count, marker) == accepted + count) {
        fail(kBadData);
        return false;
    }
    return true;
}

uint8_t TelemetryAmf3Reader::readRawByte()
{
    if (m_state != kGood)
        return kNoMarker;
    uint8_t byte = kNoMarker;
    if (available() == 0 || readBytes(&byte, 1) != 1) {
        fail(kShortOfData);
        return kNoMarker;
    }
    return byte;
}

// Seven bits a byte, the high bit saying that more follow: 0x81 0x00 gives 1 * 128 + 0 = 128.
uint32_t TelemetryAmf3Reader::readU29()
{
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        if (m_state != kGood)
            return 0;
        if (available() == 0) {
            fail(kShortOfData);
            return 0;
        }
        const uint8_t byte = readRawByte();
        // The fourth byte has no continuation bit and gives all eight bits, which makes 3 * 7 + 8
        // = 29: four bytes of 0xFF read as 0x1FFFFFFF.
        if (i == 3)
            return value << 8 | byte;
        value = value << 7 | (byte & 0x7Fu);
        if ((byte & 0x80u) == 0)
            return value;
    }
    return value;
}

double TelemetryAmf3Reader::readDoubleBits()
{
    // -1.0 is also a legal number, so callers must look at m_state and not at the result.
    if (m_state != kGood)
        return -1.0;
    uint8_t bytes[8];
    if (available() < sizeof bytes || readBytes(bytes, sizeof bytes) != sizeof bytes) {
        fail(kShortOfData);
        return -1.0;
    }
    // The bytes come highest first, so 3F F0 and six zero bytes build the bits of 1.0; memcpy then
    // takes those bits over without a numeric conversion.
    uint64_t bits = 0;
    for (uint8_t byte : bytes)
        bits = bits << 8 | byte;
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

uint32_t TelemetryAmf3Reader::readInt32BE()
{
    if (m_state != kGood)
        return 0;
    uint8_t bytes[4];
    if (available() < sizeof bytes || readBytes(bytes, sizeof bytes) != sizeof bytes) {
        fail(kShortOfData);
        return 0;
    }
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

// Reads a string without its marker, as class names, member names and keys are sent. Header 7 is
// followed by three bytes of text; header 2 repeats string 1 of the table.
bool TelemetryAmf3Reader::readStringBody(std::string& text)
{
    text.clear();
    const uint32_t header = readU29();
    if (m_state != kGood)
        return false;
    Amf3ReadTables& tables = *m_context.readTables();
    if (isReference(header)) {
        const std::string* found = tables.getString(int32_t(header >> 1));
        if (!found) {
            fail(kBadData);
            return false;
        }
        text = *found;
        return true;
    }
    const size_t length = header >> 1;
    // The empty string is not entered in the table; entering it would shift the index of every
    // later string against the writer's count.
    if (length == 0)
        return true;
    // Checked before the resize, so a large length in the header cannot ask for memory that the
    // input does not back.
    if (available() < length) {
        fail(kShortOfData);
        return false;
    }
    text.resize(length);
    if (readBytes(reinterpret_cast<uint8_t*>(text.data()), length) != length) {
        fail(kShortOfData);
        return false;
    }
    tables.addStringN(text.data(), length);
    return true;
}

bool TelemetryAmf3Reader::readBoolean(bool& value)
{
    uint8_t marker;
    if (!expectMarker({kAmf3True, kAmf3False}, marker))
        return false;
    value = marker == kAmf3True;
    return true;
}

bool TelemetryAmf3Reader::readInt(int32_t& value)
{
    uint8_t marker;
    if (!expectMarker({kAmf3Integer, kAmf3Double}, marker))
        return false;
    if (marker == kAmf3Integer) {
        const uint32_t u29 = readU29();
        // Bit 28 is the sign of a 29-bit number: 0x1FFFFFFF becomes 536870911 - 536870912 = -1,
        // while 0x0FFFFFFF stays 268435455.
        value = (u29 & 0x10000000u) ? int32_t(u29) - 0x20000000 : int32_t(u29);
    } else {
        const double number = std::trunc(readDoubleBits());
        // Converting a NaN or an out-of-range double to an integer is undefined in C++, hence the
        // 0 and the clamp: 3e9 becomes 2147483647, and -2.9 was already cut to -2.
        if (std::isnan(number))
            value = 0;
        else
            value = int32_t(std::clamp(number, double(std::numeric_limits<int32_t>::min()),
                                       double(std::numeric_limits<int32_t>::max())));
    }
    return m_state == kGood;
}

bool TelemetryAmf3Reader::readUInt(uint32_t& value)
{
    uint8_t marker;
    if (!expectMarker({kAmf3Integer, kAmf3Double}, marker))
        return false;
    if (marker == kAmf3Integer) {
        // No sign here: 0x1FFFFFFF stays 536870911, where readInt gives -1. A negative double
        // becomes 0.
        value = readU29();
    } else {
        const double number = std::trunc(readDoubleBits());
        value = std::isnan(number) ? 0u : uint32_t(std::clamp(number, 0.0, 4294967295.0));
    }
    return m_state == kGood;
}

bool TelemetryAmf3Reader::readDouble(double& value)
{
    uint8_t marker;
    // Unlike readInt, this takes no other number marker: a whole number sent as an integer fails
    // as bad data.
    if (!expectMarker({kAmf3Double}, marker))
        return false;
    value = readDoubleBits();
    return m_state == kGood;
}

bool TelemetryAmf3Reader::readString(std::string& text, bool& isNull)
{
    uint8_t marker;
    text.clear();
    // Null and undefined succeed with an empty text, and isNull is what tells them from a string
    // that is empty.
    isNull = true;
    if (!expectMarker({kAmf3String, kAmf3Null, kAmf3Undefined}, marker))
        return false;
    if (marker != kAmf3String)
        return true;
    isNull = false;
    return readStringBody(text);
}

Amf3RefObject* TelemetryAmf3Reader::referencedObject(uint32_t header, int32_t kind)
{
    // A reference must name an object of the kind its marker reads: the
    // peer's bytes choose the index.
    Amf3RefObject* object = m_context.readTables()->getObject(int32_t(header >> 1));
    if (!object || object->kind() != kind) {
        fail(kBadData);
        return nullptr;
    }
    // Noted before the retain, so that a reference back to an object still being read finds its
    // cycle group open.
    noteReference(object);
    object->retain();
    return object;
}

// True only when a body follows. False covers both a resolved reference and a failure, which
// openContainer tells apart by m_state.
bool TelemetryAmf3Reader::readContainerHeader(uint32_t& header, Amf3RefObject*& referenced, int32_t kind)
{
    referenced = nullptr;
    header = readU29();
    if (m_state != kGood)
        return false;
    if (isReference(header)) {
        referenced = referencedObject(header, kind);
        return false;
    }
    return true;
}

void TelemetryAmf3Reader::noteReference(Amf3RefObject* object)
{
    if (std::find(m_beingRead.begin(), m_beingRead.end(), object) == m_beingRead.end())
        return;
    if (!m_openGroup)
        m_openGroup = object->group() ? object->group() : Amf3RefObject::openGroup(object);
    // Every object now open joins, outer ones too: with A, B and C being read, a reference to B
    // opens the group on B and takes in A and C.
    for (Amf3RefObject* open : m_beingRead) {
        if (!open->group())
            Amf3RefObject::joinGroup(m_openGroup, open);
    }
}

bool TelemetryAmf3Reader::beginObjectRead(Amf3RefObject* object)
{
    // Containers nest by recursion, so this limit bounds the call stack whatever depth the peer
    // sends.
    if (m_beingRead.size() >= size_t(kMaxDepth)) {
        fail(kBadData);
        return false;
    }
    m_beingRead.push_back(object);
    return true;
}

void TelemetryAmf3Reader::endObjectRead()
{
    m_beingRead.pop_back();
    // The group stays open until the outermost object is finished, as any value read before then
    // may still refer back into it.
    if (m_beingRead.empty() && m_openGroup) {
        Amf3RefObject::closeGroup(m_openGroup);
        m_openGroup = nullptr;
    }
}

// An object made while a cycle group is open joins it: the references it
// takes to members meanwhile are not counted, so it must not outlive them
// on its own.
void TelemetryAmf3Reader::joinOpenGroup(Amf3RefObject* object)
{
    if (m_openGroup && !object->group())
        Amf3RefObject::joinGroup(m_openGroup, object);
}

void TelemetryAmf3Reader::enterObject(Amf3RefObject* object)
{
    joinOpenGroup(object);
    // Entered before the body of a nesting container is read: contents may refer back to their
    // container, and indexes follow the order in which objects begin. In an empty table, an array
    // holding a date takes index 0 and the date index 1.
    m_context.readTables()->addObject(object);
}

// kBody leaves the body to the caller; kDone means the value is complete, either null or a
// reference to an earlier object; kFailed leaves the result null.
template <typename Object>
TelemetryAmf3Reader::Opening TelemetryAmf3Reader::openContainer(std::initializer_list<uint8_t> markers, int32_t kind,
                                                                Object*& result, uint8_t& marker, uint32_t& header)
{
    result = nullptr;
    uint8_t accepted[8];
    size_t count = 0;
    for (uint8_t body : markers)
        accepted[count++] = body;
    accepted[count++] = kAmf3Null;
    accepted[count++] = kAmf3Undefined;
    if (!expectMarker(accepted, count, marker))
        return Opening::kFailed;
    if (marker == kAmf3Null || marker == kAmf3Undefined)
        return Opening::kDone;
    Amf3RefObject* referenced;
    if (readContainerHeader(header, referenced, kind))
        return Opening::kBody;
    // referencedObject has matched the kind, which this cast depends on.
    result = static_cast<Object*>(referenced);
    return m_state == kGood ? Opening::kDone : Opening::kFailed;
}

template <typename Object>
bool TelemetryAmf3Reader::finishObjectRead(Object* made, Object*& result)
{
    // Ended before the state is tested, so a beginObjectRead that succeeded is undone on failure
    // too, and a group is closed before handOut takes the caller's reference.
    endObjectRead();
    if (m_state != kGood)
        return false;
    result = handOut(made);
    return true;
}

bool TelemetryAmf3Reader::readTraits(uint32_t header, const Amf3Traits*& traits)
{
    Amf3ReadTables& tables = *m_context.readTables();
    // Binary 01 at the end is a reference to earlier traits: header 5 names traits 1.
    if ((header & 3u) == 1u) {
        traits = tables.getTraits(int32_t(header >> 2));
        if (!traits)
            fail(kBadData);
        return traits != nullptr;
    }
    // Header 0x2B, binary 101011, opens new traits: the bit worth 8 marks them dynamic and 0x2B >>
    // 4 gives two members.
    const int32_t count = int32_t(header >> 4);
    const bool dynamic = (header & 8u) != 0;
    std::string name;
    if (!readStringBody(name))
        return false;
    std::unique_ptr<ReadTraits> made;
    if (const Amf3Traits* registered = m_context.registry()->lookup(name.c_str()))
        made = std::make_unique<RegisteredTraits>(*registered, 0, dynamic);
    else
        made = std::make_unique<AnonymousTraits>(std::move(name), 0, dynamic);
    // The table owns the traits from here on; this pointer fills in the names and stays valid as
    // long as the table keeps them.
    ReadTraits* kept = made.get();
    tables.addTraits(std::move(made));
    // Each name needs at least its one header byte.
    if (size_t(count) > available()) {
        fail(kShortOfData);
        return false;
    }
    for (int32_t i = 0; i < count; ++i) {
        std::string member;
        if (!readStringBody(member))
            return false;
        kept->appendMemberName(std::move(member));
    }
    traits = kept;
    return true;
}

bool TelemetryAmf3Reader::readObject(Amf3Object*& object)
{
    uint8_t marker;
    uint32_t header;
    const Opening opening = openContainer({kAmf3Object}, kAmf3Object, object, marker, header);
    if (opening != Opening::kBody)
        return opening == Opening::kDone;
    const Amf3Traits* traits = nullptr;
    if (!readTraits(header, traits))
        return false;
    Amf3Object* made = traits->createInstance(m_context);
    if (!made) {
        fail(kNoObject);
        return false;
    }
    enterObject(made);
    if (!beginObjectRead(made))
        return false;
    for (int32_t i = 0; i < traits->memberCount() && m_state == kGood; ++i) {
        const char* name = traits->memberName(i);
        if (!name) {
            fail(kBadData);
            break;
        }
        // When the object does not take the member, its value must still be read past, or the next
        // member would start at the wrong byte.
        if (!made->readMember(*this, name) && m_state == kGood)
            skipValue();
    }
    if (traits->isDynamic()) {
        std::string name;
        // Dynamic members are name and value pairs ended by an empty name.
        while (m_state == kGood && readStringBody(name) && !name.empty()) {
            if (!made->readDynamicMember(*this, name.c_str()) && m_state == kGood)
                skipValue();
        }
    }
    return finishObjectRead(made, object);
}

bool TelemetryAmf3Reader::readArray(Amf3Array*& array)
{
    array = nullptr;
    // Only peeked, so that openContainer or copyValues below finds the marker in place.
    const uint8_t marker = peekMarker();
    if (m_state != kGood)
        return false;
    if (marker == kAmf3Undefined || marker == kAmf3Null) {
        m_hasCachedMarker = false;
        return true;
    }
    if (marker != kAmf3Array) {
        // Any other value, held as the single value of a holder.
        Amf3Array* holder = handOut(new Amf3Array(&m_context, false));
        // Joined to an open group but not entered in the table: the peer sent no array here, and
        // an extra entry would shift the later indexes.
        joinOpenGroup(holder);
        if (copyValues(*this, holder->denseWriter(), 1) != 1) {
            fail(kBadData);
            holder->release();
            return false;
        }
        array = holder;
        return true;
    }
    uint32_t header;
    uint8_t opened;
    const Opening opening = openContainer({kAmf3Array}, kAmf3Array, array, opened, header);
    if (opening != Opening::kBody)
        return opening == Opening::kDone;
    auto* made = new Amf3Array(&m_context, true);
    enterObject(made);
    if (!beginObjectRead(made))
        return false;
    std::string name;
    // The named part comes first, as pairs up to an empty name; for an array with no named part
    // that empty name follows the header at once. The dense values follow, and copyValues stops at
    // the first one that fails.
    while (m_state == kGood && readStringBody(name) && !name.empty()) {
        made->associativeWriter().writeString(name.c_str());
        copyValues(*this, made->associativeWriter(), 1);
    }
    const int32_t dense = int32_t(header >> 1);
    if (m_state == kGood)
        copyValues(*this, made->denseWriter(), dense);
    return finishObjectRead(made, array);
}

bool TelemetryAmf3Reader::readDate(Amf3Date*& date)
{
    uint8_t marker;
    uint32_t header;
    const Opening opening = openContainer({kAmf3Date}, kAmf3Date, date, marker, header);
    if (opening != Opening::kBody)
        return opening == Opening::kDone;
    // For a date the header carries nothing used beyond its low bit. A date holds no other object,
    // so it goes without beginObjectRead.
    const double milliseconds = readDoubleBits();
    if (m_state != kGood)
        return false;
    auto* made = new Amf3Date(milliseconds);
    enterObject(made);
    date = handOut(made);
    return true;
}

// Both XML markers give an object of kind kAmf3Xml, so a reference under either marker finds it;
// the flag remembers which one it was.
bool TelemetryAmf3Reader::readXml(Amf3Xml*& xml)
{
    uint8_t marker;
    uint32_t header;
    const Opening opening = openContainer({kAmf3XmlDocument, kAmf3Xml}, kAmf3Xml, xml, marker, header);
    if (opening != Opening::kBody)
        return opening == Opening::kDone;
    const size_t length = header >> 1;
    if (available() < length) {
        fail(kShortOfData);
        return false;
    }
    std::string text(length, '\0');
    readBytes(reinterpret_cast<uint8_t*>(text.data()), length);
    auto* made = new Amf3Xml(std::move(text), marker == kAmf3XmlDocument);
    enterObject(made);
    xml = handOut(made);
    return true;
}

bool TelemetryAmf3Reader::readByteArray(Amf3MemoryStream*& bytes)
{
    uint8_t marker;
    uint32_t header;
    const Opening opening = openContainer({kAmf3ByteArray}, kAmf3ByteArray, bytes, marker, header);
    if (opening != Opening::kBody)
        return opening == Opening::kDone;
    const size_t length = header >> 1;
    if (available() < length) {
        fail(kShortOfData);
        return false;
    }
    std::vector<uint8_t> data(length);
    readBytes(data.data(), length);
    auto* made = new Amf3MemoryStream(&m_context);
    made->write(data.data(), length);
    enterObject(made);
    bytes = handOut(made);
    return true;
}

template <typename Vector, typename Element>
bool TelemetryAmf3Reader::readNumberVector(std::initializer_list<uint8_t> markers, Vector*& vector,
                                           size_t elementBytes)
{
    uint8_t marker;
    uint32_t header;
    const Opening opening = openContainer(markers, Vector::kMarker, vector, marker, header);
    if (opening != Opening::kBody)
        return opening == Opening::kDone;
    const uint8_t fixed = readRawByte();
    // Dividing the bytes there, rather than multiplying the count, cannot overflow: with 10 bytes
    // left and 4 an element, 2 elements fit and a count of 3 fails.
    const uint32_t count = header >> 1;
    // The count is held against the bytes there before anything is made.
    if (m_state != kGood || available() / elementBytes < count) {
        fail(kShortOfData);
        return false;
    }
    auto* made = new Vector(count, fixed != 0);
    enterObject(made);
    for (uint32_t i = 0; i < count; ++i) {
        if constexpr (sizeof(Element) == 8)
            made->set(i, readDoubleBits());
        else
            made->set(i, Element(readInt32BE()));
    }
    if (m_state != kGood)
        return false;
    vector = handOut(made);
    return true;
}

bool TelemetryAmf3Reader::readIntVector(Amf3NumberVector<int32_t, 13>*& vector)
{
    // Either integer marker is accepted and the elements are taken as bits: 0xFFFFFFFF from an
    // unsigned vector becomes -1 here.
    return readNumberVector<Amf3IntVector, int32_t>({kAmf3IntVector, kAmf3UIntVector, kAmf3Null, kAmf3Undefined},
                                                    vector, 4);
}

bool TelemetryAmf3Reader::readUIntVector(Amf3NumberVector<uint32_t, 14>*& vector)
{
    // The mirror of readIntVector: -1 from a signed vector becomes 4294967295.
    Amf3UIntVector* made = nullptr;
    const bool read = readNumberVector<Amf3UIntVector, uint32_t>(
        {kAmf3IntVector, kAmf3UIntVector, kAmf3Null, kAmf3Undefined}, made, 4);
    vector = made;
    return read;
}

bool TelemetryAmf3Reader::readDoubleVector(Amf3NumberVector<double, 15>*& vector)
{
    return readNumberVector<Amf3DoubleVector, double>({kAmf3DoubleVector, kAmf3Null, kAmf3Undefined}, vector, 8);
}

bool TelemetryAmf3Reader::readObjectVector(Amf3ObjectVector*& vector)
{
    uint8_t marker;
    uint32_t header;
    const Opening opening = openContainer({kAmf3ObjectVector}, kAmf3ObjectVector, vector, marker, header);
    if (opening != Opening::kBody)
        return opening == Opening::kDone;
    const uint8_t fixed = readRawByte();
    const uint32_t count = header >> 1;
    // Each element needs at least its marker, and its holder is a
    // container of its own: a count beyond the bytes there, or beyond what
    // any command carries, makes no holders.
    if (m_state != kGood || available() < count) {
        fail(kShortOfData);
        return false;
    }
    if (count > kMaxObjectVectorLength) {
        fail(kBadData);
        return false;
    }
    auto* made = new Amf3ObjectVector(&m_context, count, fixed != 0);
    enterObject(made);
    if (!beginObjectRead(made))
        return false;
    std::string typeName;
    // An empty name on the wire means that the vector has no type name.
    if (readStringBody(typeName))
        made->setTypeName(typeName.empty() ? std::nullopt : std::optional<std::string>(typeName));
    for (uint32_t i = 0; i < count && m_state == kGood; ++i)
        copyValues(*this, made->element(i).denseWriter(), 1);
    return finishObjectRead(made, vector);
}

bool TelemetryAmf3Reader::readDictionary(Amf3Dictionary*& dictionary)
{
    uint8_t marker;
    uint32_t header;
    const Opening opening = openContainer({kAmf3Dictionary}, kAmf3Dictionary, dictionary, marker, header);
    if (opening != Opening::kBody)
        return opening == Opening::kDone;
    // The header is 2 * entries + 1, exactly the least a dictionary body can take: the weak byte,
    // and a marker each for key and value. Three entries give 7, for 1 + 6 bytes.
    if (header > available()) {
        fail(kShortOfData);
        return false;
    }
    const uint8_t weak = readRawByte();
    if (m_state != kGood)
        return false;
    const uint32_t entries = header >> 1;
    const Amf3DictionaryFactory& factory = m_context.dictionaryFactory();
    Amf3Dictionary* made = factory ? factory(entries, weak != 0, m_context) : new Amf3Dictionary(entries, weak != 0);
    if (!made) {
        fail(kNoObject);
        return false;
    }
    enterObject(made);
    if (!beginObjectRead(made))
        return false;
    made->readEntries(*this);
    return finishObjectRead(made, dictionary);
}

bool TelemetryAmf3Reader::readValue(Amf3Value& value)
{
    // Cleared first, so a failed read leaves no old content behind.
    value.destroy();
    const uint8_t marker = peekMarker();
    if (m_state != kGood)
        return false;
    if (marker > kHighestMarker) {
        m_hasCachedMarker = false;
        fail(kBadData);
        return false;
    }
    // Each read below takes the cached marker itself.
    // A value holding an object takes the object's own kind as its type
    // (a vector read under the other vector's marker is of its own kind),
    // XML the marker it came under.
    const auto holdObject = [&]<typename Object>(bool (TelemetryAmf3Reader::*read)(Object*&)) {
        Object* object = nullptr;
        if (!(this->*read)(object))
            return false;
        if (object)
            value.setObject(object->kind() == kAmf3Xml ? marker : object->kind(), object, false);
        else
            value.setNothing(kAmf3Null);
        return true;
    };
    switch (marker) {
    case kAmf3Undefined:
    case kAmf3Null:
        m_hasCachedMarker = false;
        value.setNothing(marker);
        return true;
    case kAmf3False:
    case kAmf3True: {
        bool flag = false;
        if (!readBoolean(flag))
            return false;
        value.setBoolean(flag);
        return true;
    }
    case kAmf3Integer: {
        int32_t number = 0;
        if (!readInt(number))
            return false;
        value.setInteger(number);
        return true;
    }
    case kAmf3Double: {
        double number = 0;
        if (!readDouble(number))
            return false;
        value.setDouble(number);
        return true;
    }
    case kAmf3String: {
        std::string text;
        bool isNull = false;
        if (!readString(text, isNull))
            return false;
        value.setText(text.c_str(), true);
        return true;
    }
    case kAmf3XmlDocument:
    case kAmf3Xml:
        return holdObject(&TelemetryAmf3Reader::readXml);
    case kAmf3Date:
        return holdObject(&TelemetryAmf3Reader::readDate);
    case kAmf3Array:
        return holdObject(&TelemetryAmf3Reader::readArray);
    case kAmf3Object:
        return holdObject(&TelemetryAmf3Reader::readObject);
    case kAmf3ByteArray:
        return holdObject(&TelemetryAmf3Reader::readByteArray);
    case kAmf3IntVector:
        return holdObject(&TelemetryAmf3Reader::readIntVector);
    case kAmf3UIntVector:
        return holdObject(&TelemetryAmf3Reader::readUIntVector);
    case kAmf3DoubleVector:
        return holdObject(&TelemetryAmf3Reader::readDoubleVector);
    case kAmf3ObjectVector:
        return holdObject(&TelemetryAmf3Reader::readObjectVector);
    default:
        return holdObject(&TelemetryAmf3Reader::readDictionary);
    }
}

// The caller owns the value and deletes it; null means that the read failed.
Amf3Value* TelemetryAmf3Reader::readNewValue()
{
    auto* value = new Amf3Value;
    if (readValue(*value))
        return value;
    delete value;
    return nullptr;
}

bool TelemetryAmf3Reader::skipValue()
{
    // Read in full rather than stepped over, because the strings, traits and objects inside take
    // table indexes that later references count on.
    Amf3Value value;
    return readValue(value);
}

// Moves values by decoding and writing them again, and returns how many were moved; fewer than
// count means that the reader failed.
int32_t TelemetryAmf3Reader::copyValues(TelemetryAmf3Reader& reader, TelemetryAmf3Writer& writer, int32_t count)
{
    int32_t copied = 0;
    while (copied < count) {
        const uint8_t marker = reader.peekMarker();
        if (marker > kHighestMarker) {
            // A byte that starts no value is bad data, not a value left
            // for later: the container it sits in fails with it.
            reader.fail(kBadData);
            break;
        }
        Amf3Value value;
        if (!reader.readValue(value) || reader.state() != kGood)
            break;
        writer.writeValue(value);
        ++copied;
    }
    return copied;
}

} // namespace coreplayer
