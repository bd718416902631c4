/*
 * Turns script values into AMF0 bytes and back, for single values and for the data of shared
 * objects. Writing picks a marker with markerOf and sends the body through writeMarked; reading
 * takes the marker byte and dispatches in readMarked, and both recurse through objects. Writer and
 * reader add objects to m_references in the same order, so a repeated or circular object travels
 * as its number. That number also sits on the object itself while writing, so flushReferences must
 * run before an unrelated message is written. Failures collect in the stream's error flag, which
 * the loops test to stop early.
 */
#include "player/core/legacy/amf/AmfZeroStream.h"

#include <cmath>
#include <unordered_set>

#include "player/core/legacy/LegacyCalls.h"
#include "player/core/legacy/LegacyGlobalObject.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/legacy/ScriptVariableIterator.h"
#include "player/core/legacy/date/DateMath.h"
#include "player/core/legacy/date/DateNatives.h"
#include "player/core/legacy/xml/XMLDocumentRecord.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlayerNames.h"
#include "player/core/util/StringRep16.h"
#include "player/core/util/TextEncodings.h"
#include "player/core/util/ZephylString16.h"
#include "player/core/vm/Amf0Marker.h"
#include "player/swf/ScriptValueStack.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {

namespace {

// The first size a u16 length cannot hold: 65535 bytes still go out as a short string, 65536 need
// the long form.
constexpr uint32_t kLongStringBytes = 65536;

std::string utf8Of(StringRep16* text)
{
    char* copy = text ? text->toUtf8Copy() : nullptr;
    std::string out = copy ? copy : "";
    TVgc::systemFree(copy);
    return out;
}

bool isFunctionValue(ScriptAtom value)
{
    ScriptObject* object = value.asObject();
    return object && object->isFunction();
}

// An empty name passes, as no unit fails the test.
bool isDigits(StringRep16* name)
{
    const char16_t* units = name->chars();
    for (uint32_t i = 0; i < name->length(); ++i)
        if (units[i] < u'0' || units[i] > u'9')
            return false;
    return true;
}

// The variables a message carries: enumerable, and no functions.
bool isCarried(const ScriptVariable* record)
{
    return !(record->flags() & ScriptVariable::kDontEnum) && !isFunctionValue(record->value);
}

// Shared-object data also carries deleted (undefined) hidden variables.
bool isCarriedData(const ScriptVariable* record)
{
    const bool hidden = record->flags() & ScriptVariable::kDontEnum;
    return (!hidden || record->value.isUndefined()) && !isFunctionValue(record->value);
}

// Null when there is no shared object, no "data" variable, or a value there that is not an object;
// the callers then leave the stream untouched.
ScriptObject* dataOf(CorePlayer& player, const AmfSharedObjectFields& shared)
{
    if (!shared.object)
        return nullptr;
    ScriptVariable* record = shared.object->findVariableByMovie(player.internAtom("data"));
    return record ? record->value.asObject() : nullptr;
}

} // namespace

AmfZeroStream::AmfZeroStream(CorePlayer& player, bool strictArrays)
    : m_player(player), m_strictArrays(strictArrays), m_references(player.gc(), 0)
{
    m_stream.initWriter();
}

AmfZeroStream::AmfZeroStream(CorePlayer& player, const uint8_t* bytes, int32_t length, bool strictArrays)
    : m_player(player), m_strictArrays(strictArrays), m_references(player.gc(), 0)
{
    m_stream.initReader(bytes, length);
}

AmfZeroStream::~AmfZeroStream()
{
    // Objects outlive the stream, so their numbers have to be taken back here. One left at 0 or
    // above would make markerOf in a later stream write a reference to an object that message
    // never carried.
    flushReferences();
}

void AmfZeroStream::flushReferences()
{
    for (uint32_t i = 0; i < m_references.length(); ++i)
        if (ScriptObject* object = m_references.get(i))
            object->setAmfIndex(-1);
    m_references.clear();
}

void AmfZeroStream::store(ScriptAtom& slot, ScriptAtom value)
{
    slot.assign(value);
}

// ---- Writing -------------------------------------------------------------------------

std::string AmfZeroStream::textOf(ScriptAtom value)
{
    char* copy = value.seen().toUtf8Copy();
    std::string out = copy ? copy : "";
    TVgc::systemFree(copy);
    return out;
}

// Chooses the marker and writes nothing. It has to run before the object is numbered, since from
// then on the answer is kReference; this is why callers fix the marker first and pass it along.
uint8_t AmfZeroStream::markerOf(ScriptAtom value)
{
    const ScriptAtom seen = value.seen();
    if (ScriptObject* object = seen.asObject()) {
        if (object->amfIndex() >= 0)
            return Amf0Marker::kReference;
        switch (object->kind()) {
        case ScriptObject::kObjectKind:
            return registeredClassOf(object) ? Amf0Marker::kTypedObject : Amf0Marker::kObject;
        case ScriptObject::kArrayKind: {
            if (!m_strictArrays)
                return Amf0Marker::kEcmaArray;
            // A strict array has no room for names, so one carried member with a name such as
            // "total" turns the whole array into an ECMA array. Hidden members and functions do
            // not count, as they are not written in either form.
            ScriptVariableIterator walk;
            walk.init(object, false);
            for (ScriptVariable* record = walk.next(); record; record = walk.next())
                if (isCarried(record) && !isDigits(record->name()))
                    return Amf0Marker::kEcmaArray;
            return Amf0Marker::kStrictArray;
        }
        case ScriptObject::kDateKind:
            return Amf0Marker::kDate;
        case XMLNodeRecord::kDocumentKind:
            return Amf0Marker::kXmlDocument;
        case ScriptObject::kVmObjectKind:
            return Amf0Marker::kVmSwitch;
        default:
            return Amf0Marker::kUnsupported;
        }
    }
    switch (seen.valueKind()) {
    case ScriptAtom::kIntegerKind:
    case ScriptAtom::kNumberKind:
        return Amf0Marker::kNumber;
    case ScriptAtom::kUndefinedKind:
    case ScriptAtom::kHandleKind:
        return Amf0Marker::kUndefined;
    case ScriptAtom::kStringKind:
    case ScriptAtom::kNameKind:
        // The limit applies to UTF-8 bytes and not to characters: 30000 characters of three bytes
        // each make 90000 bytes and need the long form.
        return textOf(seen).size() < kLongStringBytes ? Amf0Marker::kString : Amf0Marker::kLongString;
    case ScriptAtom::kNullKind:
        return Amf0Marker::kNull;
    case ScriptAtom::kBooleanKind:
        return Amf0Marker::kBoolean;
    default:
        return Amf0Marker::kUnsupported;
    }
}

void AmfZeroStream::writeName(StringRep16* name)
{
    const std::string utf8 = utf8Of(name);
    if (utf8.size() >= kLongStringBytes) {
        // A name a u16 cannot hold would cut the message.
        m_stream.setError();
        return;
    }
    m_stream.writeString(utf8, Amf0Marker::kString);
}

// Pass flush as true only for a value that is a message of its own. Nested calls pass false,
// because clearing the numbers halfway would make later references point at the wrong objects.
uint8_t AmfZeroStream::writeValue(ScriptAtom value, bool flush)
{
    const uint8_t marker = markerOf(value);
    writeMarked(value, marker);
    if (flush)
        flushReferences();
    return marker;
}

uint8_t AmfZeroStream::writeNamedValue(StringRep16* name, ScriptAtom value, bool flush)
{
    const uint8_t marker = markerOf(value);
    writeName(name);
    writeMarked(value, marker);
    if (flush)
        flushReferences();
    return marker;
}

void AmfZeroStream::writeMarked(ScriptAtom value, uint8_t marker)
{
    const ScriptAtom seen = value.seen();
    ScriptObject* object = seen.asObject();
    // Here transferVmObject takes over the whole value, so this method writes neither the marker
    // byte nor a body.
    if (marker == Amf0Marker::kVmSwitch) {
        transferVmObject(object);
        return;
    }
    m_stream.writeU8(marker);
    switch (marker) {
    // Integers and doubles share one marker, so an integer goes out as an eight-byte double too.
    case Amf0Marker::kNumber: m_stream.writeDouble(seen.toNumber(m_player)); break;
    case Amf0Marker::kBoolean: m_stream.writeU8(seen == ScriptAtom::fromBool(true) ? 1 : 0); break;
    case Amf0Marker::kString:
    case Amf0Marker::kLongString: m_stream.writeString(textOf(seen), marker); break;
    case Amf0Marker::kReference: m_stream.writeU16(uint16_t(object->amfIndex())); break;
    case Amf0Marker::kObject:
    case Amf0Marker::kTypedObject:
    case Amf0Marker::kEcmaArray:
    case Amf0Marker::kStrictArray: writeObject(object, marker); break;
    case Amf0Marker::kDate: writeDate(object); break;
    case Amf0Marker::kXmlDocument: writeXml(object); break;
    // Null, undefined and unsupported values consist of the marker byte alone.
    default: break;
    }
}

// An object's number is its place in m_references. Once the table is full, further objects stay
// unnumbered and are written out in full each time they occur; a cycle among them is then ended by
// the depth limit in writeObject.
void AmfZeroStream::numberObject(ScriptObject* object)
{
    if (m_references.length() >= kMaxReferences)
        return;
    object->setAmfIndex(int32_t(m_references.length()));
    m_references.add(object);
}

// The class the object was made from when it is the one registered under
// its name in the current context: its "constructor", else its
// "__constructor__".
ScriptObject* AmfZeroStream::registeredClassOf(ScriptObject* object)
{
    ScriptVariable* record = object->findVariableByMovie(m_player.internAtom("constructor"));
    if (!record)
        record = object->findVariableByMovie(m_player.internAtom("__constructor__"));
    ScriptObject* classObject = record ? record->value.seen().asObject() : nullptr;
    const char* name = classObject ? classObject->registeredClassName() : nullptr;
    return name && m_player.registeredClass(name) == classObject ? classObject : nullptr;
}

void AmfZeroStream::writeObject(ScriptObject* object, uint8_t marker)
{
    // Depth is shared with readObject and bounds the recursion on the native stack. Going too deep
    // fails the whole message, and each way out takes its own step back.
    if (++m_depth > kMaxDepth) {
        m_stream.setError();
        --m_depth;
        return;
    }
    // The object is numbered before its members are written, so a member that points back to it
    // finds the number. An object whose "self" member is itself goes out as number 0, with "self"
    // as a reference to 0.
    numberObject(object);
    // A kTypedObject marker promises that registeredClassOf finds a class, which markerOf has
    // checked; the result is used without a null test.
    if (marker == Amf0Marker::kTypedObject)
        m_stream.writeString(registeredClassOf(object)->registeredClassName(), Amf0Marker::kString);
    else if (marker != Amf0Marker::kObject)
        m_stream.writeU32(uint32_t(object->getLength()));
    if (marker == Amf0Marker::kStrictArray) {
        const int32_t length = object->getLength();
        for (int32_t i = 0; i < length && !m_stream.error(); ++i) {
            ScriptVariable* record = object->findVariableByMovie(m_player.indexName(i));
            // Elements are identified by position alone, so a gap or an uncarried element has to
            // be filled with undefined. Skipping index 1 of three would move element 2 into its
            // place.
            if (record && isCarried(record))
                writeValue(record->value, false);
            else
                m_stream.writeU8(Amf0Marker::kUndefined);
        }
    } else {
        writeMembers(object);
    }
    --m_depth;
}

void AmfZeroStream::writeMembers(ScriptObject* object)
{
    const bool caseSensitive = object->namesCaseSensitive();
    // Interned keys: one hash probe per member keeps wide objects linear.
    std::unordered_set<StringRep16*> written;
    // Returns true for a name met before and records a new one. Names that ignore case are folded
    // first, so "Foo" and "foo" count as one member.
    auto seen = [&](StringRep16* name) {
        StringRep16* key = caseSensitive ? name : name->canonicalLower(m_player);
        return !written.insert(key).second;
    };
    int32_t steps = 0;
    // Inherited members are written as if they were the object's own, with the nearest holder
    // winning. The step limit ends a prototype chain that loops. A hidden member or function is
    // rejected before its name is recorded, so it does not keep out a carried member of the same
    // name further up.
    for (ScriptObject* holder = object; holder && steps < 256 && !m_stream.error(); holder = holder->proto(), ++steps) {
        ScriptVariableIterator walk;
        walk.init(holder, false);
        for (ScriptVariable* record = walk.next(); record && !m_stream.error(); record = walk.next())
            if (isCarried(record) && !seen(record->name()))
                writeNamedValue(record->name(), record->value, false);
    }
    // The list ends with an empty name and the end marker, which is the shape of a named value, so
    // readMembers meets it in its ordinary loop.
    m_stream.writeU16(0);
    m_stream.writeU8(Amf0Marker::kObjectEnd);
}

// Dates are not numbered here, and readDate adds none to m_references; numbering them on one side
// alone would shift each later reference.
void AmfZeroStream::writeDate(ScriptObject* date)
{
    double time = 0;
    if (!date->dateValue(time))
        time = 0;
    m_stream.writeDouble(time);
    // An invalid date has no offset at its time: its zone word is 0.
    const double offset = DateMath::timeZoneOffsetMinutes(time);
    m_stream.writeU16(std::isfinite(offset) ? uint16_t(int16_t(offset)) : 0);
}

void AmfZeroStream::writeXml(ScriptObject* document)
{
    // XML documents take a number, as they do in readXml, even when the record is missing and the
    // text stays empty.
    numberObject(document);
    std::u16string text;
    if (XMLNodeRecord* record = XMLNodeRecord::of(document); record && record->isDocument())
        static_cast<XMLDocumentRecord*>(record)->writeDocument(text);
    const std::string utf8 = utf8Of(StringRep16::create(m_player.gc(), text.data(), uint32_t(text.size()), false));
    m_stream.writeU32(uint32_t(utf8.size()));
    m_stream.writeBytes(utf8.data(), int32_t(utf8.size()));
}

// ---- Reading -------------------------------------------------------------------------

ScriptAtom AmfZeroStream::stringOf(const std::string& bytes)
{
    const int32_t version = m_player.currentSwfVersion();
    // Before version 6 the bytes are passed on undecoded as a C string, so the text ends at the
    // first zero byte.
    if (version < 6)
        return ScriptAtom::fromStringChars(ZephylString16::fromCString(m_player, bytes.c_str(), version));
    const auto* units = reinterpret_cast<const uint8_t*>(bytes.data());
    // The first decoding pass has no output buffer and only counts the units; the second fills a
    // string of just that size.
    const int32_t count = decodeUtf8(units, int32_t(bytes.size()), nullptr, 0);
    std::u16string wide(size_t(count), u'\0');
    if (count)
        decodeUtf8(units, int32_t(bytes.size()), wide.data(), count);
    return ScriptAtom::fromString(StringRep16::create(m_player.gc(), wide.data(), uint32_t(wide.size()), false));
}

ScriptAtom AmfZeroStream::readName()
{
    const std::string bytes = m_stream.readString(Amf0Marker::kString);
    // An empty name comes back as undefined, which the callers recognise through isNonEmptyName;
    // they then drop the member but still consume its value.
    if (bytes.empty())
        return ScriptAtom::undefined();
    return m_player.names().nameAtomOf(stringOf(bytes));
}

uint8_t AmfZeroStream::readValue(ScriptAtom& value)
{
    return readMarked(m_stream.readU8(), value);
}

uint8_t AmfZeroStream::readNamedValue(ScriptAtom& name, ScriptAtom& value)
{
    name = readName();
    return readValue(value);
}

uint8_t AmfZeroStream::readMarked(uint8_t marker, ScriptAtom& value)
{
    // A failed marker read yields 0, which is also the number marker. Without this test, running
    // off the end would store a zero as if it had been sent.
    if (m_stream.error())
        return marker;
    switch (marker) {
    case Amf0Marker::kNumber: store(value, ScriptAtom::fromDouble(m_player, m_stream.readDouble())); break;
    case Amf0Marker::kBoolean: store(value, ScriptAtom::fromBool(m_stream.readU8() != 0)); break;
    case Amf0Marker::kString:
    case Amf0Marker::kMovieClip: store(value, stringOf(m_stream.readString(Amf0Marker::kString))); break;
    case Amf0Marker::kLongString: store(value, stringOf(m_stream.readString(Amf0Marker::kLongString))); break;
    case Amf0Marker::kNull: store(value, ScriptAtom::null()); break;
    case Amf0Marker::kUndefined:
    case Amf0Marker::kUnsupported: store(value, ScriptAtom::undefined()); break;
    case Amf0Marker::kReference: {
        const uint16_t number = m_stream.readU16();
        // A number with no entry yet leaves value as the caller set it. The two reference bytes
        // are consumed all the same.
        if (!m_stream.error() && number < m_references.length())
            store(value, ScriptAtom::fromObject(m_references.get(number)));
        break;
    }
    case Amf0Marker::kObject:
    case Amf0Marker::kEcmaArray:
    case Amf0Marker::kStrictArray:
    case Amf0Marker::kTypedObject: readObject(marker, value); break;
    case Amf0Marker::kDate: readDate(value); break;
    case Amf0Marker::kXmlDocument: readXml(value); break;
    case Amf0Marker::kVmSwitch: transferVmObject(nullptr); break;
    // The end marker and unknown markers store nothing and consume no further bytes; the caller
    // judges them by the returned marker.
    default: break;
    }
    return marker;
}

void AmfZeroStream::readObject(uint8_t marker, ScriptAtom& value)
{
    if (++m_depth > kMaxDepth) {
        m_stream.setError();
        --m_depth;
        return;
    }
    const bool isArray = marker == Amf0Marker::kEcmaArray || marker == Amf0Marker::kStrictArray;
    // The reads follow the order in writeObject: class name for a typed object, length for an
    // array, then the contents. Moving one of them would misread everything after it.
    const std::string className = marker == Amf0Marker::kTypedObject ? m_stream.readString(Amf0Marker::kString) : "";
    const ScriptAtom made = isArray ? ScriptAtom::newArray(m_player) : ScriptAtom::newObject(m_player);
    store(value, made);
    ScriptObject* object = made.asObject();
    ScriptObject* classObject = isArray ? nullptr : classOfReadObject(object, marker, className);
    const uint32_t count = isArray ? m_stream.readU32() : 0;
    // Registered before the members are read, in step with numberObject, so a member that refers
    // back to its own container resolves to this object.
    m_references.add(object);
    if (marker == Amf0Marker::kEcmaArray)
        object->setLength(int32_t(std::min<uint32_t>(count, INT32_MAX)), true);
    if (marker == Amf0Marker::kStrictArray) {
        // The count comes from the message and is not used to reserve space; the loop also stops
        // at the first read error, so a huge count over few bytes ends early.
        for (uint32_t i = 0; i < count && !m_stream.error(); ++i) {
            ScriptAtom element = ScriptAtom::undefined();
            readValue(element);
            object->setVariable(m_player.indexName(int32_t(i)), element, 0);
            element.clear();
        }
    } else {
        readMembers(object);
    }
    // The constructor runs after the members are set and can therefore see them. It is skipped
    // after an error, so it does not run on an object that was only partly read.
    if (classObject && !m_stream.error())
        construct(object, classObject);
    --m_depth;
}

// A typed object of a registered class takes the class as its constructor
// and the class's prototype; a plain object, and from SWF 8 a typed one of a
// class not registered, takes Object's.
ScriptObject* AmfZeroStream::classOfReadObject(ScriptObject* object, uint8_t marker, const std::string& className)
{
    constexpr uint32_t kHiddenFixed = ScriptVariable::kDontEnum | ScriptVariable::kDontDelete;
    constexpr int32_t kFirstVersionTypingUnknownClasses = 8;
    ScriptObject* classObject =
        marker == Amf0Marker::kTypedObject && !className.empty() ? m_player.registeredClass(className.c_str()) : nullptr;
    if (classObject) {
        // The hidden flag keeps "constructor" out of the members when this object is written
        // again, while registeredClassOf can still find it there.
        object->setVariable(m_player.internAtom("constructor"), classObject->toAtom(), kHiddenFixed);
        ScriptVariable* prototype = classObject->getVariableByName("prototype");
        if (prototype)
            object->setPrototype(prototype->value.seen(), 0);
        return classObject;
    }
    if (marker == Amf0Marker::kObject || m_player.currentSwfVersion() >= kFirstVersionTypingUnknownClasses)
        LegacyGlobalObject::makeInstanceOf(m_player, object, "Object", true);
    return nullptr;
}

// The class runs on the object read, as a method with no arguments; what it
// answers is dropped.
void AmfZeroStream::construct(ScriptObject* object, ScriptObject* classObject)
{
    ScriptValueStack& stack = m_player.actionLists().contexts.values();
    // The height is noted because the call may or may not leave a result; popping only when the
    // stack has grown keeps the entries of the code below intact.
    const int32_t before = stack.used();
    if (LegacyCalls::callFunction(m_player, object, ScriptAtom::undefined(), 0, false, classObject))
        m_player.debuggerSafePoint(CorePlayer::kSafePointAfterOlderEngineCall);
    if (stack.used() > before)
        stack.pop();
}

void AmfZeroStream::readMembers(ScriptObject* object)
{
    while (!m_stream.error()) {
        ScriptAtom name = ScriptAtom::undefined();
        ScriptAtom member = ScriptAtom::undefined();
        const uint8_t marker = readNamedValue(name, member);
        // The marker alone ends the list; the name read along with it is not examined.
        if (marker == Amf0Marker::kObjectEnd) {
            member.clear();
            return;
        }
        if (name.isNonEmptyName())
            object->setVariable(name, member, 0);
        member.clear();
    }
}

void AmfZeroStream::readDate(ScriptAtom& value)
{
    const double time = m_stream.readDouble();
    // The zone word is read only to move past it, and its value is dropped: the time before it is
    // what sets the date.
    m_stream.readU16();
    const ScriptAtom date = ScriptAtom::newObject(m_player);
    store(value, date);
    LegacyGlobalObject::makeInstanceOf(m_player, date.asObject(), "Date", true);
    DateNatives::bindTimeValue(date.asObject(), time);
}

void AmfZeroStream::readXml(ScriptAtom& value)
{
    const ScriptAtom owner = ScriptAtom::newObject(m_player);
    store(value, owner);
    // The document is registered before its text is read, matching the place numberObject gives it
    // in writeXml.
    m_references.add(owner.asObject());
    LegacyGlobalObject::makeInstanceOf(m_player, owner.asObject(), "XML", true);
    const ScriptAtom text = stringOf(m_stream.readString(Amf0Marker::kLongString));
    XMLDocumentRecord::create(m_player, text.asText(), owner.asObject());
}

// ---- Shared-object data ------------------------------------------------------------------

bool AmfZeroStream::writeSharedObjectData(AmfSharedObjectFields& shared, bool flush)
{
    ScriptObject* data = dataOf(m_player, shared);
    if (!data)
        return false;
    m_stream.writeU32(shared.counter);
    // The data object itself takes a number, the first one in a fresh stream, so a variable that
    // points back to it becomes a reference. The reader adds it at the same point.
    numberObject(data);
    bool wrote = false;
    ScriptVariableIterator walk;
    walk.init(data, false);
    for (ScriptVariable* record = walk.next(); record && !m_stream.error(); record = walk.next()) {
        if (!isCarriedData(record))
            continue;
        writeNamedValue(record->name(), record->value, false);
        // The byte is written as 0 when sync flags are not wanted, instead of being left out, so
        // the layout is the same either way.
        m_stream.writeU8((shared.flags & AmfSharedObjectFields::kNoSyncBytes) ? 0 : record->syncFlags());
        wrote = true;
    }
    if (flush)
        flushReferences();
    return wrote;
}

void AmfZeroStream::readSharedObjectData(AmfSharedObjectFields& shared, int32_t end, bool flush)
{
    ScriptObject* data = dataOf(m_player, shared);
    if (!data)
        return;
    shared.counter = m_stream.readU32();
    m_references.add(data);
    // The end position is checked between variables only, so one that starts before it is read
    // whole even if it runs past.
    while (m_stream.position() < end && !m_stream.error()) {
        ScriptAtom name = ScriptAtom::undefined();
        ScriptAtom member = ScriptAtom::undefined();
        const uint8_t marker = readNamedValue(name, member);
        if (marker == Amf0Marker::kObjectEnd) {
            member.clear();
            break;
        }
        // The sync byte must be consumed before the name is judged, or a variable with an empty
        // name would throw off the next read.
        const uint8_t sync = m_stream.readU8();
        if (!(shared.flags & AmfSharedObjectFields::kNoSyncBytes) && (sync & ScriptVariable::kChanged))
            shared.hasUnsyncedChanges = true;
        if (name.isNonEmptyName()) {
            // A variable saved as changed or as pending comes back with flag value 1, so a change
            // that was still waiting is not loaded as settled. Any other comes back with 0.
            if (ScriptVariable* record = data->setVariable(name, member, 0))
                record->setSyncFlags(*data, (sync & (ScriptVariable::kChanged | ScriptVariable::kPending)) ? 1 : 0);
        }
        member.clear();
    }
    if (flush)
        flushReferences();
}

// Writes one record for each changed variable that is not pending already: a type byte, a u32
// length, then the name, with the value unless it is a removal. Marking the variable as pending
// makes a second call skip it.
bool AmfZeroStream::writeDirtyRecords(AmfSharedObjectFields& shared, bool flush)
{
    ScriptObject* data = dataOf(m_player, shared);
    if (!data)
        return false;
    bool wrote = false;
    ScriptVariableIterator walk;
    walk.init(data, false);
    for (ScriptVariable* record = walk.next(); record && !m_stream.error(); record = walk.next()) {
        const uint8_t sync = record->syncFlags();
        if (!isCarriedData(record) || !(sync & ScriptVariable::kChanged) || (sync & ScriptVariable::kPending))
            continue;
        record->setSyncFlags(*data, ScriptVariable::kPending);
        const bool removal = record->value.isEmpty();
        m_stream.writeU8(removal ? kRemovalRecord : kChangeRecord);
        const int32_t lengthAt = m_stream.position();
        // The length is unknown until the body is written, so four zero bytes hold its place.
        m_stream.writeU32(0);
        if (removal)
            writeName(record->name());
        else
            writeNamedValue(record->name(), record->value, false);
        // Flushing after each record restarts the numbering, so a reference cannot point into an
        // earlier record and each record can be read alone.
        if (flush)
            flushReferences();
        // The length leaves out its own four bytes. Removing "ab" writes a two-byte name length
        // and two characters, so the patched value is 4.
        m_stream.patchU32(lengthAt, uint32_t(m_stream.position() - lengthAt - 4));
        wrote = true;
    }
    return wrote;
}

} // namespace coreplayer
