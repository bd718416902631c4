/*
 * Converts values between the script's atoms and the telemetry stream's Amf3Value, in both
 * directions. toAmf3Value() and writeScriptValue() call each other to go down through containers,
 * as fromAmf3Value() and readScriptValue() do on the way back. A table per conversion maps objects
 * already met to what was made for them, which keeps shared objects shared and ends cycles;
 * containers are therefore entered before their members are converted. Script objects become
 * records that read their members when written, so the table has to live as long as the outermost
 * object. Exceptions met going out are noted in that table and raised by the outermost call after
 * cleanup.
 */
#include "player/core/telemetry/TelemetryScriptValues.h"

#include <cmath>
#include <cstring>
#include <csetjmp>
#include <optional>
#include <string>
#include <vector>

#include "player/core/player/CorePlayer.h"
#include "player/core/telemetry/Amf3Array.h"
#include "player/core/telemetry/Amf3Containers.h"
#include "player/core/telemetry/Amf3Dictionary.h"
#include "player/core/telemetry/Amf3MemoryStream.h"
#include "player/core/telemetry/Amf3Object.h"
#include "player/core/telemetry/Amf3ObjectVector.h"
#include "player/core/telemetry/Amf3Value.h"
#include "player/core/telemetry/TelemetryAmf3Reader.h"
#include "player/core/telemetry/TelemetryAmf3Writer.h"
#include "player/core/vm/PinnedApiClasses.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/builtins/DictionaryObject.h"
#include "vm/builtins/bytes/Amf3Session.h"
#include "vm/builtins/bytes/Amf3Writer.h"
#include "vm/builtins/bytes/ByteArrayObject.h"
#include "vm/builtins/bytes/DataOutput.h"
#include "vm/builtins/bytes/DynamicPropertySink.h"
#include "vm/builtins/bytes/ObjectEncodingClass.h"
#include "vm/builtins/bytes/ObjectStreamClass.h"
#include "vm/builtins/bytes/ObjectStreamObject.h"
#include "vm/builtins/date/DateClass.h"
#include "vm/builtins/date/DateObject.h"
#include "vm/builtins/e4x/XmlClass.h"
#include "vm/builtins/e4x/XmlObject.h"
#include "vm/builtins/vector/DoubleVectorObject.h"
#include "vm/builtins/vector/IntVectorObject.h"
#include "vm/builtins/vector/ObjectVectorObject.h"
#include "vm/builtins/vector/TypedVectorClass.h"
#include "vm/builtins/vector/UIntVectorObject.h"
#include "vm/builtins/vector/VectorClass.h"
#include "vm/core/NativeClassTable.h"
#include "vm/core/String.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/ExceptionRecord.h"
#include "vm/core/TryFrame.h"
#include "vm/core/VmCore.h"
#include "vm/core/VmObject.h"
#include "vm/gc/GC.h"
#include "vm/gc/RCObject.h"

namespace coreplayer {

using razuvez::Atom;
using razuvez::VmObject;

namespace {

constexpr int32_t kInvalidParameter = 2004;
// A text of this many bytes or more is cut to one byte less.
constexpr size_t kLongestText = 268435455;
// The largest distance from zero, in milliseconds, that dateTime() accepts. A time exactly at the
// limit is kept, and one beyond it becomes NaN.
constexpr double kLargestTime = 8.64e15;

bool isFunction(Atom value)
{
    if (!razuvez::isObjectAtom(value))
        return false;
    // Walks up the base classes, so that an instance of a class derived from one of the two
    // function types counts as well.
    for (const razuvez::Traits* t = razuvez::atomObject(value)->traits(); t; t = t->base()) {
        if (t->builtinType() == razuvez::BuiltinType::Function ||
            t->builtinType() == razuvez::BuiltinType::MethodClosure)
            return true;
    }
    return false;
}

bool isInstanceOf(PlayerToplevel* toplevel, VmObject* object, uint32_t classId)
{
    razuvez::ClassClosure* builtin = razuvez::ClassClosure::builtinClass(toplevel, classId);
    // A class that cannot be found makes the answer false rather than an error. Instances of
    // subclasses pass too.
    return builtin && object->traits()->isSubtypeOf(builtin->instanceTraits());
}

std::string utf8Of(razuvez::String* text)
{
    const razuvez::StringUtf8View utf8(text);
    // The limit counts bytes of UTF-8, not characters: a text of 268435455 bytes keeps 268435454.
    // Giving the length explicitly also keeps zero bytes inside the text.
    return std::string(utf8.c_str(), std::min(size_t(utf8.length()), kLongestText - 1));
}

int32_t currentSwfVersion(PlayerToplevel* toplevel)
{
    CorePlayer* player = static_cast<PlayerVmCore*>(toplevel->core())->player();
    // Without a player the version is 0, which fails the test for version 10 that decides how a
    // Dictionary is written.
    return player ? player->currentSwfVersion() : 0;
}

// Runs the body in a script exception frame: an exception it raises is
// caught and dropped. The body must hold nothing that needs destroying.
template <typename Body>
void ignoringExceptions(razuvez::VmCore* core, Body body)
{
    razuvez::TryFrame frame;
    frame.enter(core);
    // setjmp answers 0 the first time, so the body runs once; a raise jumps back with a non-zero
    // answer and goes on below. The jump runs no destructors on its way, hence the rule on what
    // the body may hold.
    if (setjmp(frame.jmpbuf()) == 0) {
        body();
        frame.leave();
        return;
    }
    frame.resumeInCatch();
    frame.leave();
}

// Runs the body in a script exception frame: false, with the value raised
// in thrown, when it raised. The body must hold nothing that needs destroying.
template <typename Body>
bool catchingExceptions(razuvez::VmCore* core, Body body, Atom& thrown)
{
    razuvez::TryFrame frame;
    frame.enter(core);
    if (setjmp(frame.jmpbuf()) == 0) {
        body();
        frame.leave();
        return true;
    }
    razuvez::ExceptionRecord* record = core->currentException();
    frame.resumeInCatch();
    frame.leave();
    // thrown is written only on this path; after a normal run the caller's value stays as it was.
    // With no exception record it becomes undefined.
    thrown = record ? record->value() : razuvez::undefinedAtom;
    return false;
}

// The serialiser wants somewhere to write; listing a class's members writes nothing.
class NoOutput final : public razuvez::DataOutput {
public:
    explicit NoOutput(razuvez::Toplevel* toplevel) : m_toplevel(toplevel) {}
    razuvez::Toplevel* streamToplevel() const override { return m_toplevel; }
    void write(const void*, uint32_t) override {}

private:
    razuvez::Toplevel* m_toplevel;
};

// The public members the AMF3 serialiser writes for instances of the traits.
std::vector<razuvez::String*> serialisedMembers(PlayerToplevel* toplevel, razuvez::Traits* traits)
{
    razuvez::Amf3Session session(toplevel);
    NoOutput output(toplevel);
    razuvez::Amf3TraitsInfo info;
    razuvez::Amf3Writer(session, output).collectMembers(traits, info);
    std::vector<razuvez::String*> names;
    // The session keeps the collected names in one list, of which this class has the run starting
    // at firstName. With firstName 4 and nameCount 2, names 4 and 5 are taken.
    for (uint32_t i = 0; i < info.nameCount; ++i)
        names.push_back(session.name(info.firstName + i));
    return names;
}

bool isExternalizable(PlayerToplevel* toplevel, razuvez::Traits* traits)
{
    VmObject* interface =
        toplevel->builtinClasses()->getOrCreateClass(razuvez::builtin::classes::zephyl_utils_IExternalizable);
    // The interface is made on demand, so the test works even when no script has used it yet.
    return traits->isSubtypeOf(static_cast<razuvez::ClassClosure*>(interface)->instanceTraits());
}

// The class description of one script object, always written in full.
class ScriptObjectTraits final : public Amf3Traits {
public:
    // Takes over the strings, because className() and memberName() hand out pointers into them.
    // Those pointers last as long as this object, which is a part of its record.
    ScriptObjectTraits(std::string className, std::vector<std::string> members, bool dynamic)
        : m_className(std::move(className)), m_members(std::move(members)), m_dynamic(dynamic)
    {
    }
    const char* className() const override { return m_className.c_str(); }
    int32_t memberCount() const override { return int32_t(m_members.size()); }
    const char* memberName(int32_t index) const override
    {
        return index >= 0 && size_t(index) < m_members.size() ? m_members[size_t(index)].c_str() : nullptr;
    }
    bool isDynamic() const override { return m_dynamic; }
    bool keepOutOfTraitsTable() const override { return true; }

private:
    std::string m_className;
    std::vector<std::string> m_members;
    bool m_dynamic;
};

// The class whose members are listed for an object: the one registered
// under the alias, when there is one, else the object's own.
razuvez::Traits* listedTraits(PlayerToplevel* toplevel, razuvez::Traits* own, razuvez::String* alias)
{
    // An object without an alias has nothing to look up. With one, the registered class decides
    // the members and the dynamic flag, and that class need not be the object's own.
    VmObject* aliased = alias->isEmpty() ? nullptr : toplevel->classForAlias(alias);
    return aliased ? static_cast<razuvez::ClassClosure*>(aliased)->instanceTraits() : own;
}

// Such an object has no stream form: it writes itself, and no alias says
// what it is.
bool writesItselfWithoutAlias(PlayerToplevel* toplevel, VmObject* object)
{
    razuvez::String* alias = toplevel->aliasForTraits(object->traits());
    return alias->isEmpty() && isExternalizable(toplevel, object->traits());
}

ScriptObjectTraits traitsOf(PlayerToplevel* toplevel, VmObject* object)
{
    razuvez::String* alias = toplevel->aliasForTraits(object->traits());
    razuvez::Traits* listed = listedTraits(toplevel, object->traits(), alias);
    std::vector<std::string> members;
    // An externalizable class writes its own content, so its description lists no members.
    if (!isExternalizable(toplevel, listed)) {
        for (razuvez::String* name : serialisedMembers(toplevel, listed))
            members.push_back(utf8Of(name));
    }
    return ScriptObjectTraits(alias->isEmpty() ? std::string() : utf8Of(alias), std::move(members),
                              listed->isDynamic());
}

// Walks the enumerable properties of an object that have a name and are
// not functions.
class DynamicMemberIterator {
public:
    DynamicMemberIterator(VmObject* walked, int32_t start = 0) : m_walked(walked), m_start(start), m_cursor(start) {}

    // Null at the end, after which the walk starts over.
    const char* next(razuvez::VmCore* core)
    {
        // Index 0 marks the end of the enumeration. With a function at index 1 and a property "b"
        // at index 2, the first call skips 1 and returns "b" with the cursor at 2; the second
        // returns null and puts the cursor back at the start.
        for (m_cursor = m_walked->nextIndex(m_cursor); m_cursor > 0; m_cursor = m_walked->nextIndex(m_cursor)) {
            razuvez::String* name = core->convertToString(m_walked->nameAtIndex(m_cursor));
            if (name->length() == 0 || isFunction(m_walked->valueAtIndex(m_cursor)))
                continue;
            // Kept in the iterator because the caller gets a bare pointer, which is good until the
            // following call of next().
            m_name = utf8Of(name);
            return m_name.c_str();
        }
        m_cursor = m_start;
        return nullptr;
    }
    // Meant for the time between a next() that gave a name and the call after it: the cursor then
    // stands on that name's property.
    Atom value() const { return m_walked->valueAtIndex(m_cursor); }
    // The enumeration index of the name given last.
    int32_t cursor() const { return m_cursor; }

private:
    VmObject* m_walked;
    int32_t m_start;
    int32_t m_cursor;
    std::string m_name;
};

// What a script dynamic-property writer puts out, set on a plain object.
class DynamicPropertyCollector final : public razuvez::DynamicPropertySink {
public:
    DynamicPropertyCollector(PlayerToplevel* toplevel, VmObject* collecting)
        : m_toplevel(toplevel), m_collecting(collecting)
    {
    }
    void writeDynamicProperty(razuvez::String* name, Atom value) override
    {
        // The name arrives as script code gave it and is interned first, the same form the other
        // property reads and writes here use.
        m_toplevel->setPublicProperty(m_collecting->toAtom(), m_toplevel->core()->internStringObject(name), value);
    }

private:
    PlayerToplevel* m_toplevel;
    VmObject* m_collecting;
};

// A script object written as a stream object: its traits, then its sealed
// members and dynamic properties read while it is written.
class ScriptObjectRecord final : public Amf3Object {
public:
    ScriptObjectRecord(PlayerToplevel* toplevel, VmObject* object, ScriptToStreamTable* table, bool ownsTable)
        : m_toplevel(toplevel),
          m_object(object),
          m_held(toplevel->core()->gc()),
          m_traits(traitsOf(toplevel, object)),
          m_table(table),
          m_ownsTable(ownsTable)
    {
        // The record reads the object when it is written, which may be well after the conversion,
        // so it keeps the object alive itself.
        m_held.hold(object);
    }
    ~ScriptObjectRecord() override
    {
        // Only the record made by the outermost call owns the table. Nested records point to the
        // same one and must leave it alone.
        if (m_ownsTable)
            delete m_table;
    }

    const Amf3Traits& traits() const override { return m_traits; }

    void writeSealedMembers(TelemetryAmf3Writer& writer) override
    {
        razuvez::VmCore* core = m_toplevel->core();
        // The names are collected before an exception frame is entered, so the vector is out of
        // the way of a jump; the guarded body only reads the property into a local.
        const std::vector<razuvez::String*> members = serialisedMembers(m_toplevel, m_object->traits());
        for (razuvez::String* name : members) {
            Atom value = razuvez::nullObjectAtom;
            Atom thrown = razuvez::undefinedAtom;
            const auto read = [&] {
                value = m_toplevel->getPublicProperty(m_object->toAtom(), core->internStringObject(name));
            };
            if (!catchingExceptions(core, read, thrown)) {
                // A getter that raises must not stop the write halfway. The exception is noted and
                // null takes the member's place, so the members after it keep their positions.
                m_table->noteRaised(core->gc(), thrown);
                value = razuvez::nullObjectAtom;
            }
            writeScriptValue(writer, m_toplevel, value, m_table);
        }
    }

    const char* nextDynamicName() override
    {
        // Made on the first request for a name and not in the constructor, since walkedObject()
        // may run script code.
        if (!m_iterator)
            m_iterator.emplace(walkedObject());
        return m_iterator->next(m_toplevel->core());
    }

    void writeDynamicValue(TelemetryAmf3Writer& writer) override
    {
        // The value belongs to the name given last. If no walk was begun, undefined stands in.
        writeScriptValue(writer, m_toplevel, m_iterator ? m_iterator->value() : razuvez::undefinedAtom, m_table);
    }

private:
    // The object itself, or, with ObjectEncoding's dynamic-property writer
    // set, a plain object holding what the writer chose.
    VmObject* walkedObject()
    {
        razuvez::ObjectEncodingClass* encoding = razuvez::ObjectEncodingClass::existing(m_toplevel);
        VmObject* writer = encoding ? encoding->dynamicPropertyWriter() : nullptr;
        if (!writer)
            return m_object;
        razuvez::VmCore* core = m_toplevel->core();
        auto* objectClass =
            static_cast<razuvez::ClassClosure*>(m_toplevel->builtinClass(razuvez::builtin::classes::Object));
        VmObject* collecting = objectClass->constructObject();
        // Held for the life of the record, because the iterator goes on walking this object after
        // the function returns.
        m_held.hold(collecting);
        DynamicPropertyCollector collector(m_toplevel, collecting);
        razuvez::ObjectStreamObject* output = razuvez::ObjectStreamClass::newStream(
            m_toplevel, razuvez::builtin::classes::zephyl_net_DynamicPropertyOutput);
        m_held.hold(output);
        // The sink lives on this stack while output is held by the record and outlasts it. That is
        // why it is unbound again below, on the raising path too, since ignoringExceptions()
        // returns normally.
        output->bindPropertySink(&collector);
        const Atom method =
            m_toplevel->getPublicProperty(writer->toAtom(), core->internLatin1("writeDynamicProperties"));
        if (razuvez::isObjectAtom(method)) {
            // The receiver comes first and is not counted, so the method gets two arguments: the
            // object being written and the output to write to.
            Atom argv[3] = {writer->toAtom(), m_object->toAtom(), output->toAtom()};
            // An exception from the writer is dropped, and the properties it had put out by then
            // are still written.
            ignoringExceptions(core, [&] { output->callWhileBound(method, 2, argv); });
        }
        output->bindPropertySink(nullptr);
        return collecting;
    }

    PlayerToplevel* m_toplevel;
    VmObject* m_object;
    HeldScriptValues m_held;
    ScriptObjectTraits m_traits;
    std::optional<DynamicMemberIterator> m_iterator;
    ScriptToStreamTable* m_table;
    bool m_ownsTable;
};

// Containers that own the table of the conversion they were made by.
template <typename Container>
class TableOwning final : public Container {
public:
    template <typename... Arguments>
    explicit TableOwning(ScriptToStreamTable* table, Arguments&&... arguments)
        : Container(std::forward<Arguments>(arguments)...), m_table(table)
    {
    }
    // This body runs before the container's own destructor, so the table and its counted
    // references go first. The table never counts its owner, or this destructor would not be
    // reached.
    ~TableOwning() override { delete m_table; }

private:
    ScriptToStreamTable* m_table;
};

template <typename Container, typename... Arguments>
Container* newContainer(ScriptToStreamTable* ownTable, Arguments&&... arguments)
{
    // A table passed here makes this the outermost container, which takes the table over. Null
    // means the table belongs to an object further out, and a plain container will do.
    if (ownTable)
        return new TableOwning<Container>(ownTable, std::forward<Arguments>(arguments)...);
    return new Container(std::forward<Arguments>(arguments)...);
}

// The properties of an array past its dense part, as an associative part.
class ArrayTail final : public Amf3DynamicSource {
public:
    ArrayTail(PlayerToplevel* toplevel, razuvez::ArrayObject* array, uint32_t dense, ScriptToStreamTable* table)
        : m_toplevel(toplevel), m_array(array), m_dense(dense), m_table(table), m_iterator(array)
    {
    }
    const char* nextDynamicName() override
    {
        while (const char* name = m_iterator.next(m_toplevel->core())) {
            // The iterator gives names as text, so the key itself is fetched again to tell an
            // index from a name. With a dense part of 3 and the keys 0, 1, 2, 5 and "x", only 5
            // and "x" come through.
            const Atom key = m_array->nameAtIndex(m_iterator.cursor());
            if (razuvez::isIntAtom(key) && razuvez::atomInt(key) >= 0 && razuvez::atomInt(key) < int64_t(m_dense))
                continue;
            return name;
        }
        return nullptr;
    }
    void writeDynamicValue(TelemetryAmf3Writer& writer) override
    {
        writeScriptValue(writer, m_toplevel, m_iterator.value(), m_table);
    }

private:
    PlayerToplevel* m_toplevel;
    razuvez::ArrayObject* m_array;
    uint32_t m_dense;
    ScriptToStreamTable* m_table;
    DynamicMemberIterator m_iterator;
};

} // namespace

// ---- Held objects and the tables ----------------------------------------------------

HeldScriptValues::~HeldScriptValues()
{
    for (Atom value : m_slots) {
        // Gives back exactly the counts that hold() took; uncounted atoms such as integers sit in
        // the list without one.
        if (razuvez::isCountedAtom(value))
            TVgc::RCObject::decrementRef(value);
    }
}

// No marking barrier: a root is traced again in the final mark.
void HeldScriptValues::hold(Atom value)
{
    if (razuvez::isCountedAtom(value))
        TVgc::RCObject::incrementRef(value);
    m_slots.push_back(value);
}

void HeldScriptValues::hold(VmObject* object) { hold(object->toAtom()); }

bool HeldScriptValues::gcTrace(TVgc::GC* gc, size_t)
{
    for (Atom value : m_slots)
        gc->markAtom(value);
    return false;
}

ScriptToStreamTable::~ScriptToStreamTable()
{
    for (auto& [atom, entry] : m_objects) {
        // An entry that was not counted is the object owning this table, already on its way out
        // when the table is deleted with it.
        if (entry.counted)
            entry.object->release();
    }
}

Amf3RefObject* ScriptToStreamTable::find(Atom atom) const
{
    const auto found = m_objects.find(atom);
    return found == m_objects.end() ? nullptr : found->second.object;
}

void ScriptToStreamTable::enter(Atom atom, Amf3RefObject* object, bool counted)
{
    // Counting keeps the stream object alive while the table can still hand it out for a second
    // mention of the same script object.
    if (counted)
        object->retain();
    m_objects.emplace(atom, Entry{object, counted});
}

void ScriptToStreamTable::noteRaised(TVgc::GC* gc, Atom thrown)
{
    // The first exception wins. Later ones often follow from it, and the outermost call can raise
    // just one.
    if (m_raised)
        return;
    m_raised = true;
    m_raisedValue = thrown;
    // The value needs a root of its own, as the exception frame that caught it is gone and the
    // conversion goes on allocating.
    m_raisedHeld = std::make_unique<HeldScriptValues>(gc);
    m_raisedHeld->hold(thrown);
}

StreamToScriptTable::~StreamToScriptTable()
{
    for (auto& [object, atom] : m_atoms)
        const_cast<Amf3RefObject*>(object)->release();
}

Atom StreamToScriptTable::find(const Amf3RefObject* object) const
{
    const auto found = m_atoms.find(object);
    // 0 stands for an object not met yet, and objectFromValue() tests for it directly.
    return found == m_atoms.end() ? 0 : found->second;
}

void StreamToScriptTable::enter(Amf3RefObject* object, Atom atom)
{
    // The key is the object's address. Keeping the object alive prevents a later one from getting
    // the same address and being taken for it.
    object->retain();
    m_atoms.emplace(object, atom);
    // The script objects are held by the table because, until the conversion ends, a new one may
    // be referred to from nowhere else.
    if (razuvez::isObjectAtom(atom))
        m_held.hold(razuvez::atomObject(atom));
}

// ---- Script to stream ---------------------------------------------------------------

namespace {

uint32_t denseCount(razuvez::ArrayObject* array)
{
    const uint32_t length = array->getLengthProperty();
    uint32_t count = 0;
    // Stops at the first hole or function. For [a, b, function, d] the count is 2, and d is left
    // to ArrayTail, which writes it under its index, 3; the function itself is not sent.
    while (count < length && array->hasByIndex(count) && !isFunction(array->getByIndex(count)))
        ++count;
    return count;
}

// The stream's name of an object vector's element type.
std::optional<std::string> elementTypeName(PlayerToplevel* toplevel, razuvez::VectorBaseObject* vector)
{
    razuvez::ClassClosure* untyped =
        razuvez::ClassClosure::builtinClass(toplevel, razuvez::builtin::classes::__AS3___vec_Vector_object);
    auto* vectorClass = static_cast<razuvez::ObjectVectorClass*>(vector->vectorClass());
    // Three answers are possible: an empty name for an untyped vector, no name at all for an
    // element class without an alias, and otherwise the alias.
    if (vectorClass == untyped || !vectorClass->elementType())
        return std::string();
    razuvez::String* alias = toplevel->aliasForTraits(vectorClass->elementType());
    if (alias->isEmpty())
        return std::nullopt;
    return utf8Of(alias);
}

template <typename Vector, typename Source>
Vector* copyNumbers(Vector* made, Source* source)
{
    // The copy was made with the source's length, so one bound serves both. Returning it lets the
    // call sit inside the one that stores it.
    for (uint32_t i = 0; i < made->length(); ++i)
        made->set(i, Source::getAtUint(source, i));
    return made;
}

// ArgumentError 2004 as the conversion's first raised value. It is raised
// and caught here, before anything is made for the object: a long jump out
// of the conversion would pass the C++ owners of what is made around it
// (the stream objects, their tables, the writer halfway).
void noteInvalidParameter(PlayerToplevel* toplevel, ScriptToStreamTable* table)
{
    Atom thrown = razuvez::undefinedAtom;
    // The body does nothing but raise, and the jump ends a few lines away in catchingExceptions(),
    // so no half-made object is passed over.
    catchingExceptions(toplevel->core(), [&] { toplevel->throwArgumentError(kInvalidParameter); }, thrown);
    table->noteRaised(toplevel->core()->gc(), thrown);
}

// Whether the object made took the own table.
bool objectToAmf3Value(PlayerToplevel* toplevel, VmObject* object, Amf3Value& value, ScriptToStreamTable* table,
                       ScriptToStreamTable* ownTable)
{
    const Atom atom = object->toAtom();
    razuvez::VmCore* core = toplevel->core();
    // owner: the object made owns the table it was made with (a
    // container whose members need it); the others let it go.
    const auto made = [&](int32_t type, Amf3RefObject* stored, bool owner = false) {
        // Under a caller's table the entry is counted. An object that owns the table is entered
        // uncounted: a table that kept its own owner alive would form a cycle that is never
        // released. Objects that do not take the table are counted, and that count goes when the
        // table is deleted.
        table->enter(atom, stored, ownTable == nullptr || !owner);
        value.setObject(type, stored, true);
        return owner && ownTable;
    };
    // The special kinds are tested first and the general object record comes last, so a new kind
    // has to be placed before the code that would otherwise take it.
    if (toplevel->isApiInstance(object, pinnedApi::zephyl_xml_XMLDocument))
        return made(kAmf3XmlDocument, new Amf3Xml(utf8Of(core->convertToString(atom)), true));
    if (object->traits()->builtinType() == razuvez::BuiltinType::XML)
        return made(kAmf3Xml, new Amf3Xml(utf8Of(static_cast<razuvez::XmlObject*>(object)->toXMLString()), false));
    if (razuvez::DateObject* date = razuvez::DateObject::fromAtom(atom))
        return made(kAmf3Date, new Amf3Date(date->time()));
    if (razuvez::ArrayObject* array = object->asArrayObject()) {
        auto* stream = newContainer<Amf3Array>(ownTable, nullptr, true);
        // Entered before its elements are converted. For an array that contains itself, the inner
        // mention then finds this entry; entered afterwards, the conversion would recurse without
        // end.
        made(kAmf3Array, stream, true);
        const uint32_t dense = denseCount(array);
        for (uint32_t i = 0; i < dense; ++i)
            writeScriptValue(stream->denseWriter(), toplevel, array->getByIndex(i), table);
        // The tail starts where the dense part stopped, so an element goes into one of the two
        // parts and not into both.
        ArrayTail tail(toplevel, array, dense, table);
        stream->appendAssociative(tail);
        return ownTable != nullptr;
    }
    if (isInstanceOf(toplevel, object, razuvez::builtin::classes::zephyl_utils_ByteArray)) {
        razuvez::ByteArray& bytes = static_cast<razuvez::ByteArrayObject*>(object)->byteArray();
        auto* stream = new Amf3MemoryStream();
        // An empty byte array is left as made, without touching its buffer.
        if (const uint32_t length = bytes.length())
            stream->write(bytes.buffer()->data(), length);
        return made(kAmf3ByteArray, stream);
    }
    // Below version 10 a Dictionary is not recognised here. It goes on to the tests further down
    // like an ordinary object.
    if (isInstanceOf(toplevel, object, razuvez::builtin::classes::zephyl_utils_Dictionary) &&
        currentSwfVersion(toplevel) >= 10) {
        auto* dictionary = static_cast<razuvez::DictionaryObject*>(object);
        auto* stream = newContainer<Amf3Dictionary>(ownTable, 0u, false);
        made(kAmf3Dictionary, stream, true);
        for (int32_t i = dictionary->nextIndex(0); i > 0; i = dictionary->nextIndex(i)) {
            const Atom key = dictionary->nameAtIndex(i);
            Amf3Value keyValue;
            Amf3Value entryValue;
            // An integer key is sent as text, so 5 becomes "5". dictionaryFromStream() accepts
            // string and object keys and skips the rest, so a bare number would be lost on the way
            // back.
            toAmf3Value(toplevel, razuvez::isIntAtom(key) ? core->convertToString(key)->toAtom() : key, keyValue,
                        table);
            toAmf3Value(toplevel, dictionary->valueAtIndex(i), entryValue, table);
            stream->set(keyValue, entryValue);
        }
        return ownTable != nullptr;
    }
    switch (razuvez::VectorBaseObject::kindOf(object)) {
    case razuvez::BuiltinType::VectorInt: {
        auto* vector = static_cast<razuvez::IntVectorObject*>(object);
        // Vectors of numbers are copied at once and refer to no other object, so they do not need
        // the table and leave it to the caller to delete.
        return made(kAmf3IntVector, copyNumbers(new Amf3IntVector(vector->getLength(), vector->isFixed()), vector));
    }
    case razuvez::BuiltinType::VectorUint: {
        auto* vector = static_cast<razuvez::UIntVectorObject*>(object);
        return made(kAmf3UIntVector, copyNumbers(new Amf3UIntVector(vector->getLength(), vector->isFixed()), vector));
    }
    case razuvez::BuiltinType::VectorDouble: {
        auto* vector = static_cast<razuvez::DoubleVectorObject*>(object);
        return made(kAmf3DoubleVector,
                    copyNumbers(new Amf3DoubleVector(vector->getLength(), vector->isFixed()), vector));
    }
    // Not a vector: the object goes on to the general case below.
    case razuvez::BuiltinType::None:
        break;
    default: {
        auto* vector = static_cast<razuvez::ObjectVectorObject*>(object);
        const uint32_t length = vector->getLength();
        auto* stream = newContainer<Amf3ObjectVector>(ownTable, nullptr, length, vector->isFixed());
        stream->setTypeName(elementTypeName(toplevel, vector));
        // As with arrays, entered before the elements are converted, so that a vector reachable
        // from its own elements is found again.
        made(kAmf3ObjectVector, stream, true);
        for (uint32_t i = 0; i < length; ++i)
            writeScriptValue(stream->element(i).denseWriter(), toplevel, vector->getAt(i), table);
        return ownTable != nullptr;
    }
    }
    // Tested before a record is made. The object becomes null in the stream and the error is
    // noted, so a conversion in progress finishes in good order before the outermost call raises
    // it.
    if (writesItselfWithoutAlias(toplevel, object)) {
        noteInvalidParameter(toplevel, table);
        value.setNothing(kAmf3Null);
        return false;
    }
    // No members are converted here: the record reads them when it is written, using the table it
    // was given. Entering it now lets its members refer back to it.
    return made(kAmf3Object, new ScriptObjectRecord(toplevel, object, table, ownTable != nullptr), true);
}

// What the conversion noted as raised, raised in the caller once
// everything made is let go: the value is left empty.
[[noreturn]] void raiseAfterConversion(PlayerToplevel* toplevel, Amf3Value& value, ScriptToStreamTable* ownTable,
                                       bool taken)
{
    // The order matters. The exception is fetched first because the table holding it may go with
    // the value: destroying the value can release the object that owns the table. If no object
    // took it, the table is deleted here. throwValue() comes last, since its jump runs no cleanup.
    const Atom thrown = ownTable->raisedValue();
    value.destroy();
    if (!taken)
        delete ownTable;
    toplevel->core()->throwValue(thrown);
}

} // namespace

void toAmf3Value(PlayerToplevel* toplevel, Atom atom, Amf3Value& value, ScriptToStreamTable* table)
{
    switch (razuvez::atomKind(atom)) {
    case razuvez::kBooleanType:
        return value.setBoolean(razuvez::atomBoolean(atom));
    case razuvez::kIntptrType:
        // An integer that does not fit int32_t, for example 3000000000, is sent as a double.
        if (razuvez::atomIsInt32(atom))
            return value.setInteger(int32_t(razuvez::atomInt(atom)));
        return value.setDouble(double(razuvez::atomInt(atom)));
    case razuvez::kDoubleType:
        return value.setDouble(razuvez::atomDouble(atom));
    case razuvez::kStringType:
        if (!razuvez::isStringAtom(atom))
            break;
        return value.setText(utf8Of(razuvez::atomString(atom)).c_str(), true);
    case razuvez::kObjectType: {
        // Functions become null here, as do MovieClips below. Arrays and property walks deal with
        // functions earlier, by leaving them out.
        if (!razuvez::isObjectAtom(atom) || isFunction(atom))
            break;
        VmObject* object = razuvez::atomObject(atom);
        if (toplevel->isApiInstance(object, pinnedApi::zephyl_display_MovieClip))
            break;
        // A script object met before gives the same stream object again. Both XML forms are stored
        // as Amf3Xml with the kind kAmf3Xml, so asDocument() is asked to restore the type the
        // first mention had.
        if (Amf3RefObject* earlier = table ? table->find(atom) : nullptr)
            return value.setObject(earlier->kind() == kAmf3Xml && static_cast<Amf3Xml*>(earlier)->asDocument()
                                       ? kAmf3XmlDocument
                                       : earlier->kind(),
                                   earlier, true);
        // Without a table, the object made owns the one its members are
        // converted with.
        ScriptToStreamTable* ownTable = table ? nullptr : new ScriptToStreamTable;
        const bool taken = objectToAmf3Value(toplevel, object, value, table ? table : ownTable, ownTable);
        // Only the outermost call has a table of its own, so nested calls leave their notes for
        // it. A record made here as the outermost object reads its members after this point, and
        // what they raise then stays noted in its table.
        if (ownTable && ownTable->hasRaised())
            return raiseAfterConversion(toplevel, value, ownTable, taken);
        // Reached with a table of its own for objects without converted members, such as a date or
        // a byte array. Under a caller's table ownTable is null and the delete does nothing.
        if (!taken)
            delete ownTable;
        return;
    }
    default:
        break;
    }
    value.setNothing(kAmf3Null);
}

void writeScriptValue(TelemetryAmf3Writer& writer, PlayerToplevel* toplevel, Atom atom, ScriptToStreamTable* table)
{
    Amf3Value value;
    // Passing the table on is what keeps identity across members. With a null table the value is
    // converted on its own, with a fresh one.
    toAmf3Value(toplevel, atom, value, table);
    writer.writeValue(value);
}

// ---- Stream to script ---------------------------------------------------------------

namespace {

Atom construct(PlayerToplevel* toplevel, uint32_t classId, int32_t argc, Atom* argv)
{
    auto* classObject = static_cast<razuvez::ClassClosure*>(toplevel->builtinClasses()->getOrCreateClass(classId));
    // Slot 0 is filled here with the class, so argv needs argc + 1 slots and the caller's
    // arguments start at argv[1]. Even a call without arguments passes an array of one.
    argv[0] = classObject->toAtom();
    return classObject->construct(argc, argv);
}

razuvez::String* internedText(PlayerToplevel* toplevel, const char* text)
{
    // The length comes from strlen(), so the text ends at its first zero byte; scriptText() below
    // takes the stored length instead.
    return toplevel->core()->internUtf8(text, int32_t(std::strlen(text)));
}

razuvez::String* scriptText(PlayerToplevel* toplevel, const std::string& text)
{
    return toplevel->core()->newStringFromUtf8(text.data(), int32_t(text.size()));
}

double dateTime(double time)
{
    if (!std::isfinite(time) || std::fabs(time) > kLargestTime)
        return NAN;
    // Drops the fraction of a millisecond: 1500.9 becomes 1500. Adding 0.0 turns a negative zero
    // into a plain one, as for -0.5, which truncates to -0.0.
    return std::trunc(time) + 0.0;
}

// Reads the next value of a stream of values into a script value.
Atom readScriptValue(TelemetryAmf3Reader& reader, PlayerToplevel* toplevel, StreamToScriptTable* table, bool& read)
{
    Amf3Value value;
    read = reader.readValue(value);
    // The undefined given after a failed read looks like a real value, so callers have to test
    // read before they use it.
    return read ? fromAmf3Value(value, toplevel, table) : razuvez::undefinedAtom;
}

void setIgnoringErrors(PlayerToplevel* toplevel, Atom object, const char* name, Atom value)
{
    razuvez::String* interned = internedText(toplevel, name);
    // A setter may raise, or the class may refuse the property. Either costs just this one member,
    // and the rest of the object is still filled in.
    ignoringExceptions(toplevel->core(), [&] { toplevel->setPublicProperty(object, interned, value); });
}

Atom arrayFromStream(PlayerToplevel* toplevel, Amf3Array* stream, StreamToScriptTable* table)
{
    const int32_t dense = stream->denseCount();
    razuvez::ArrayObject* array = razuvez::ArrayClass::of(toplevel)->newArray(uint32_t(dense));
    // Entered while still empty, so that an element referring back to this array gets the array
    // itself.
    table->enter(stream, array->toAtom());
    // Reading starts from the front, whatever position the stream was left at by an earlier writer
    // or reader.
    stream->dense().rewind(0);
    bool read = true;
    for (int32_t i = 0; i < dense && read; ++i) {
        const Atom element = readScriptValue(stream->denseReader(), toplevel, table, read);
        if (read)
            array->setByIndex(uint32_t(i), element);
    }
    stream->associative().rewind(0);
    while (const char* name = stream->nextAssociativeName()) {
        // Copied before the value is read, since the name is a pointer into the stream's own state
        // and reading moves the stream on.
        const std::string kept = name;
        const Atom element = readScriptValue(stream->associativeReader(), toplevel, table, read);
        if (!read)
            break;
        toplevel->setPublicProperty(array->toAtom(), internedText(toplevel, kept.c_str()), element);
    }
    return array->toAtom();
}

Atom objectFromStream(PlayerToplevel* toplevel, Amf3Object* stream, StreamToScriptTable* table)
{
    const Amf3Traits& traits = stream->traits();
    VmObject* classObject = nullptr;
    if (*traits.className())
        classObject = toplevel->classForAlias(internedText(toplevel, traits.className()));
    // An empty class name or an alias nobody registered gives a plain Object, so the data still
    // arrives, without its type.
    if (!classObject)
        classObject = toplevel->builtinClass(razuvez::builtin::classes::Object);
    VmObject* object = static_cast<razuvez::ClassClosure*>(classObject)->constructObject();
    const Atom atom = object->toAtom();
    table->enter(stream, atom);
    // A scratch array gives access to the member values: the stream object writes them in and they
    // are read back one by one. The names come from the traits by position, so with the members
    // "a" and "b" the first value goes to a and the second to b.
    Amf3Array sealed(nullptr, false);
    stream->writeSealedMembers(sealed.denseWriter());
    sealed.dense().rewind(0);
    bool read = true;
    for (int32_t i = 0; i < traits.memberCount() && read; ++i) {
        const Atom member = readScriptValue(sealed.denseReader(), toplevel, table, read);
        if (read)
            setIgnoringErrors(toplevel, atom, traits.memberName(i), member);
    }
    if (!traits.isDynamic())
        return atom;
    Amf3Array dynamic(nullptr, false);
    // The same scratch method for the dynamic part, where the names travel with the values.
    dynamic.appendAssociative(*stream);
    dynamic.associative().rewind(0);
    while (const char* name = dynamic.nextAssociativeName()) {
        const std::string kept = name;
        const Atom member = readScriptValue(dynamic.associativeReader(), toplevel, table, read);
        if (!read)
            break;
        setIgnoringErrors(toplevel, atom, kept.c_str(), member);
    }
    return atom;
}

template <typename Instance, typename Vector>
Atom numbersFromStream(PlayerToplevel* toplevel, uint32_t classId, Vector* stream, StreamToScriptTable* table)
{
    auto* vectorClass =
        static_cast<razuvez::TypedVectorClass<Instance>*>(toplevel->builtinClasses()->getOrCreateClass(classId));
    Instance* vector = vectorClass->createVector(stream->length(), stream->fixedLength());
    table->enter(stream, vector->toAtom());
    // The vector was created at its full length, so the copy stays in range for a fixed vector
    // too.
    for (uint32_t i = 0; i < stream->length(); ++i)
        Instance::setAt(vector, i, stream->get(i));
    return vector->toAtom();
}

Atom objectVectorFromStream(PlayerToplevel* toplevel, Amf3ObjectVector* stream, StreamToScriptTable* table)
{
    razuvez::ClassClosure* element = nullptr;
    // No type name, or "*", leaves element null, which asks newVector() for a vector without an
    // element class.
    if (stream->typeName() && *stream->typeName() != "*")
        element = static_cast<razuvez::ClassClosure*>(
            toplevel->classForAlias(internedText(toplevel, stream->typeName()->c_str())));
    razuvez::VectorBaseObject* vector = razuvez::VectorClass::of(toplevel)->newVector(element, stream->length());
    vector->setFixed(stream->fixedLength());
    table->enter(stream, vector->toAtom());
    for (uint32_t i = 0; i < stream->length(); ++i) {
        Amf3Array& holder = stream->element(i);
        holder.dense().rewind(0);
        // Set anew for each element, because each has its own holder: one unreadable element
        // leaves its slot as created and the others are still read.
        bool read = true;
        const Atom value = readScriptValue(holder.denseReader(), toplevel, table, read);
        if (read)
            vector->setByIndex(i, value);
    }
    return vector->toAtom();
}

Atom dictionaryFromStream(PlayerToplevel* toplevel, Amf3Dictionary* stream, StreamToScriptTable* table)
{
    // construct() fills the first slot; false is the one argument passed to the constructor.
    Atom argv[2] = {razuvez::undefinedAtom, razuvez::falseAtom};
    const Atom dictionary = construct(toplevel, razuvez::builtin::classes::zephyl_utils_Dictionary, 1, argv);
    table->enter(stream, dictionary);
    // The scratch array holds keys and values in turn, so two entries make four values: key,
    // value, key, value.
    Amf3Array entries(nullptr, false);
    stream->writeEntries(entries.denseWriter());
    entries.dense().rewind(0);
    razuvez::VmCore* core = toplevel->core();
    for (uint32_t i = 0; i < stream->entryCount(); ++i) {
        bool read = true;
        Atom key = readScriptValue(entries.denseReader(), toplevel, table, read);
        // Once the key has failed, the 0 is a filler that goes unused, as the loop ends on the
        // next test.
        const Atom value = read ? readScriptValue(entries.denseReader(), toplevel, table, read) : 0;
        if (!read)
            break;
        // String keys are interned before use. A key that is neither string nor object is skipped
        // only now, after its value has been read, so that the next read starts at a key again.
        if (razuvez::isStringAtom(key))
            key = core->internStringObject(razuvez::atomString(key))->toAtom();
        else if (!razuvez::isObjectAtom(key))
            continue;
        razuvez::atomObject(dictionary)->setByAtom(key, value);
    }
    return dictionary;
}

Atom objectFromValue(const Amf3Value& value, PlayerToplevel* toplevel, StreamToScriptTable* table)
{
    Amf3RefObject* stream = value.payload.object;
    if (!stream)
        return razuvez::nullObjectAtom;
    // A stream object mentioned twice becomes one script object. This also ends cycles, since
    // containers are in the table before their members are read.
    if (const Atom earlier = table->find(stream))
        return earlier;
    switch (value.type) {
    case kAmf3XmlDocument:
    case kAmf3Xml: {
        auto* xml = static_cast<Amf3Xml*>(stream);
        razuvez::String* text = scriptText(toplevel, xml->text());
        Atom made = razuvez::undefinedAtom;
        if (value.type == kAmf3XmlDocument || xml->asDocument())
            made = toplevel->newXmlDocument(text);
        // Still undefined for plain XML, and also when newXmlDocument() gave undefined for a
        // document; both end as an XML object made from the same text.
        if (made == razuvez::undefinedAtom) {
            Atom argv[2] = {razuvez::undefinedAtom, text->toAtom()};
            made = razuvez::XmlClass::of(toplevel)->construct(1, argv);
        }
        table->enter(stream, made);
        return made;
    }
    case kAmf3Date: {
        const Atom made =
            razuvez::DateClass::of(toplevel)->newDate(dateTime(static_cast<Amf3Date*>(stream)->milliseconds()))->toAtom();
        table->enter(stream, made);
        return made;
    }
    case kAmf3Array:
        return arrayFromStream(toplevel, static_cast<Amf3Array*>(stream), table);
    case kAmf3Object:
        return objectFromStream(toplevel, static_cast<Amf3Object*>(stream), table);
    case kAmf3ByteArray: {
        auto* bytes = static_cast<Amf3MemoryStream*>(stream);
        Atom argv[1];
        const Atom made = construct(toplevel, razuvez::builtin::classes::zephyl_utils_ByteArray, 0, argv);
        table->enter(stream, made);
        razuvez::ByteArray& array = static_cast<razuvez::ByteArrayObject*>(razuvez::atomObject(made))->byteArray();
        // Sized before the copy, so that dataPointer() has room for the bytes. An empty array
        // skips the copy, where no data may stand behind either pointer.
        array.setLength(uint32_t(bytes->length()));
        if (bytes->length())
            std::memcpy(array.dataPointer(), bytes->data(), bytes->length());
        return made;
    }
    case kAmf3IntVector:
        return numbersFromStream<razuvez::IntVectorObject>(
            toplevel, razuvez::builtin::classes::__AS3___vec_Vector_int, static_cast<Amf3IntVector*>(stream), table);
    case kAmf3UIntVector:
        return numbersFromStream<razuvez::UIntVectorObject>(
            toplevel, razuvez::builtin::classes::__AS3___vec_Vector_uint, static_cast<Amf3UIntVector*>(stream), table);
    case kAmf3DoubleVector:
        return numbersFromStream<razuvez::DoubleVectorObject>(toplevel,
                                                              razuvez::builtin::classes::__AS3___vec_Vector_double,
                                                              static_cast<Amf3DoubleVector*>(stream), table);
    case kAmf3ObjectVector:
        return objectVectorFromStream(toplevel, static_cast<Amf3ObjectVector*>(stream), table);
    case kAmf3Dictionary:
        return dictionaryFromStream(toplevel, static_cast<Amf3Dictionary*>(stream), table);
    default:
        return razuvez::undefinedAtom;
    }
}

} // namespace

Atom fromAmf3Value(const Amf3Value& value, PlayerToplevel* toplevel, StreamToScriptTable* table)
{
    switch (value.type) {
    case kAmf3Null:
        return razuvez::nullObjectAtom;
    case kAmf3False:
    case kAmf3True:
        return razuvez::booleanAtom(value.type == kAmf3True);
    case kAmf3Integer:
        return razuvez::intAtom(value.payload.integer);
    case kAmf3Double:
        return toplevel->core()->atomFromDouble(value.payload.number);
    case kAmf3String:
        // A string value without text becomes the empty string, not null.
        return internedText(toplevel, value.payload.text ? value.payload.text : "")->toAtom();
    default:
        break;
    }
    // A type that is neither simple nor an object type becomes undefined.
    if (!isAmf3ObjectType(value.type))
        return razuvez::undefinedAtom;
    if (table)
        return objectFromValue(value, toplevel, table);
    // A table for this one call: mentions within the value share their objects, but two separate
    // calls for the same stream object make two script objects. Its hold on them ends on return.
    StreamToScriptTable own(toplevel->core()->gc());
    return objectFromValue(value, toplevel, &own);
}

} // namespace coreplayer
