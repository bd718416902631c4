/*
 * Writes a script value as JSON in one depth-first pass, gathering UTF-8 bytes in chunks and
 * making a String of them at the end. run puts the value in a holder and calls writeProperty,
 * which applies toJSON and the replacer, decides whether the result can be written and passes
 * containers to writeObject or writeArrayLike; these come back to writeProperty for their members.
 * enter and leave bracket each container and keep the cycle table and the indent depth in step.
 * The chunks are not collector memory, so run catches errors, frees the chunks and raises the
 * error again.
 */
#include "vm/builtins/json/JsonStringifier.h"

#include <cmath>
#include <csetjmp>
#include <algorithm>
#include <cstring>

#include "vm/abc/Traits.h"
#include "vm/abc/TypeDescriber.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/builtins/vector/VectorBaseObject.h"
#include "vm/core/ExceptionRecord.h"
#include "vm/core/HeapHashtable.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/Multiname.h"
#include "vm/core/Namespace.h"
#include "vm/core/ScriptEnv.h"
#include "vm/core/String.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/Toplevel.h"
#include "vm/core/TryFrame.h"
#include "vm/core/VmCore.h"
#include "vm/core/VmObject.h"
#include "vm/exec/RuntimeHelpers.h"
#include "vm/gc/FixedMalloc.h"

namespace razuvez {

namespace {

constexpr int32_t kErrCyclic = 1129;
constexpr int32_t kErrOutOfMemory = 1000;
// The text's length is a signed 32-bit count.
constexpr uint64_t kLongestText = (uint64_t(1) << 31) - 1;
// HIDE_OBJECT, INCLUDE_TRAITS, INCLUDE_METADATA, INCLUDE_ACCESSORS,
// INCLUDE_VARIABLES and INCLUDE_BASES: the readable members with their
// metadata.
constexpr uint32_t kMemberDescription = 1370;

// Climbs the base traits, so classes derived from the two function types count as well. The answer
// serves two ends: a toJSON is called only if it is a function, and a function as a value is not
// written.
bool isFunctionObject(Atom value)
{
    if (!isObjectAtom(value) || isNull(value))
        return false;
    for (const Traits* t = atomObject(value)->traits(); t; t = t->base()) {
        if (t->builtinType() == BuiltinType::Function || t->builtinType() == BuiltinType::MethodClosure)
            return true;
    }
    return false;
}

} // namespace

// One block of the allocator's 4096-byte size class: a link, a count and text.
struct JsonStringifier::Chunk {
    // With 8-byte pointers the link, the count and the text take 8 + 4 + 4080 = 4092 bytes, which
    // alignment pads to the 4096 that appendChunk asserts.
    static constexpr uint32_t kTextSize = 4080;

    Chunk* next;
    uint32_t used;
    char text[kTextSize];
};

JsonStringifier::JsonStringifier(MethodEnv* env, Namespace* as3, ArrayObject* propertyList, VmObject* replacer,
                                 String* gap)
    : m_env(env)
    , m_toplevel(env->toplevel())
    , m_core(env->core())
    , m_as3(as3)
    , m_propertyList(propertyList)
    , m_replacer(replacer)
    , m_gap(gap)
    , m_writing(HeapHashtable::create(m_core->gc()))
    , m_toJsonName(m_core->internLatin1("toJSON"))
{
    // Collector memory, which the collector takes back after an error.
    StringUtf8View utf8(gap ? gap : m_core->emptyString());
    auto* text = static_cast<char*>(m_core->gc()->allocate(size_t(utf8.length()) + 1, 0));
    // The extra byte brings the terminator along. A null gap is viewed as the empty string, so its
    // length is 0, which turns line breaks and indents off.
    std::memcpy(text, utf8.c_str(), size_t(utf8.length()) + 1);
    m_gapText = text;
    m_gapLength = uint32_t(utf8.length());
}

String* JsonStringifier::run(Atom value)
{
    // Gives toJSON and the replacer a key and a holder for the outermost value too: the empty
    // name, and an object with the value under it.
    VmObject* holder = ClassClosure::builtinClass(m_toplevel, Toplevel::kObjectClassId)->constructObject();
    holder->setByAtom(m_core->emptyString()->toAtom(), value);
    const Atom stored = holder->getByAtom(m_core->emptyString()->toAtom());
    TryFrame frame;
    frame.enter(m_core);
    // The first return of setjmp is 0 and runs the writer; an error thrown anywhere below comes
    // back here with another value and takes the path after the block.
    if (setjmp(frame.jmpbuf()) == 0) {
        const bool written = writeProperty(stored, m_core->emptyString()->toAtom(), holder->toAtom(), Place::Alone, false);
        String* result = written ? joinedText() : nullptr;
        frame.leave();
        freeText();
        return result;
    }
    // The record is held in a local while the frame is closed and the chunks are freed, then
    // raised again for the caller's handler.
    ExceptionRecord* record = m_core->currentException();
    frame.resumeInCatch();
    frame.leave();
    freeText();
    m_core->raiseException(record);
}

// ---- Output ------------------------------------------------------------------------------

void JsonStringifier::appendChunk()
{
    static_assert(sizeof(Chunk) == 4096, "a chunk is one 4 KiB block");
    // kCanFail makes a failed allocation come back as null, which becomes a script error instead.
    auto* chunk = static_cast<Chunk*>(TVgc::FixedMalloc::instance()->alloc(sizeof(Chunk), TVgc::FixedMalloc::kCanFail));
    if (!chunk)
        m_toplevel->throwMemoryError(kErrOutOfMemory);
    // The header is filled in before the chunk joins the list, so freeText finds a properly ended
    // list whenever an error strikes.
    chunk->next = nullptr;
    chunk->used = 0;
    (m_last ? m_last->next : m_first) = chunk;
    m_last = chunk;
}

String* JsonStringifier::joinedText()
{
    if (!m_first)
        return m_core->emptyString();
    // With a single chunk the bytes already lie in one piece, which saves the joining copy.
    if (m_first == m_last)
        return m_core->newStringFromUtf8(m_first->text, int32_t(m_length));
    // Held in a member and not in a local, so that freeText can release it if making the String
    // throws. It is set back to null after the normal free, which keeps freeText from freeing it
    // twice.
    m_joined = static_cast<char*>(TVgc::FixedMalloc::instance()->alloc(m_length, TVgc::FixedMalloc::kCanFail));
    if (!m_joined)
        m_toplevel->throwMemoryError(kErrOutOfMemory);
    char* at = m_joined;
    for (const Chunk* chunk = m_first; chunk; chunk = chunk->next) {
        std::memcpy(at, chunk->text, chunk->used);
        at += chunk->used;
    }
    String* text = m_core->newStringFromUtf8(m_joined, int32_t(m_length));
    TVgc::FixedMalloc::instance()->free(m_joined);
    m_joined = nullptr;
    return text;
}

// Runs on both ways out of run. The list may be empty and m_joined null, as after an error before
// the first write.
void JsonStringifier::freeText()
{
    while (m_first) {
        Chunk* next = m_first->next;
        TVgc::FixedMalloc::instance()->free(m_first);
        m_first = next;
    }
    m_last = nullptr;
    m_length = 0;
    if (m_joined)
        TVgc::FixedMalloc::instance()->free(m_joined);
    m_joined = nullptr;
}

void JsonStringifier::write(const char* bytes, uint32_t count)
{
    // Added in 64 bits, so the sum cannot wrap round and slip under the limit.
    if (uint64_t(m_length) + count > kLongestText)
        m_toplevel->throwMemoryError(kErrOutOfMemory);
    while (count > 0) {
        if (!m_last || m_last->used == Chunk::kTextSize)
            appendChunk();
        // Fills the last chunk before a new one is added: 5000 bytes written to an empty list
        // become 4080 and 920. A character may be split between two chunks, which does no harm
        // because the bytes are joined before they are decoded.
        const uint32_t part = std::min(count, Chunk::kTextSize - m_last->used);
        std::memcpy(m_last->text + m_last->used, bytes, part);
        m_last->used += part;
        m_length += part;
        bytes += part;
        count -= part;
    }
}

void JsonStringifier::write(const char* text) { write(text, uint32_t(std::strlen(text))); }

// Goes before a member. Alone, the outermost value, gets nothing; First gets no comma; Later gets
// one. With a gap of two spaces at depth 2, Later writes a comma, a line break and four spaces.
void JsonStringifier::writeSeparator(Place place)
{
    if (place == Place::Alone)
        return;
    if (place == Place::Later)
        write(",");
    if (m_gapLength == 0)
        return;
    write("\n");
    for (uint32_t i = 0; i < m_depth; ++i)
        write(m_gapText, m_gapLength);
}

// Goes before the closing bracket, while the container still counts in m_depth, so the indent is
// one gap less than that of its members. At depth 1 that is a line break alone. An empty container
// stays on one line as {} or [].
void JsonStringifier::writeClosing(bool wroteAny)
{
    if (!wroteAny || m_gapLength == 0)
        return;
    write("\n");
    for (uint32_t i = 0; i + 1 < m_depth; ++i)
        write(m_gapText, m_gapLength);
}

void JsonStringifier::writeQuoted(String* s)
{
    static const char kHex[] = "0123456789abcdef";
    StringUtf8View utf8(s);
    write("\"");
    const char* text = utf8.c_str();
    const auto* bytes = reinterpret_cast<const uint8_t*>(text);
    // Bytes that need no escape go out in runs.
    int32_t run = 0;
    for (int32_t i = 0; i < utf8.length(); ++i) {
        const uint8_t byte = bytes[i];
        // Bytes of 128 and more pass here too, so characters outside ASCII are written as they are
        // and not escaped.
        if (byte >= 32 && byte != '"' && byte != '\\')
            continue;
        // Writes the run up to this byte and starts the next one after it. For a"b that is a, then
        // the escaped quote, and b after the loop.
        write(text + run, uint32_t(i - run));
        run = i + 1;
        switch (byte) {
        case '\b': write("\\b"); continue;
        case '\t': write("\\t"); continue;
        case '\n': write("\\n"); continue;
        case '\f': write("\\f"); continue;
        case '\r': write("\\r"); continue;
        case '"': write("\\\""); continue;
        case '\\': write("\\\\"); continue;
        default:
            break;
        }
        const char escape[6] = {'\\', 'u', '0', '0', kHex[byte >> 4], kHex[byte & 15]};
        write(escape, 6);
    }
    write(text + run, uint32_t(utf8.length() - run));
    write("\"");
}

void JsonStringifier::writeNumber(Atom value)
{
    // NaN and the infinities have no JSON form. Integers are sorted out first, as atomDouble is
    // meant for double atoms.
    if (!isIntAtom(value) && !std::isfinite(atomDouble(value)))
        return write("null");
    StringUtf8View text(m_core->convertToString(value));
    write(text.c_str(), uint32_t(text.length()));
}

// Keys can be integer atoms, so they become text first; the space after the colon appears only
// with a gap.
void JsonStringifier::writeKeyPart(Atom key)
{
    writeQuoted(m_core->convertToString(key));
    write(m_gapLength ? ": " : ":");
}

// ---- Values ------------------------------------------------------------------------------

Atom JsonStringifier::toJsonMethod(Atom value)
{
    DispatchTable* table = m_toplevel->toDispatchTable(value);
    const Multiname names[2] = {Multiname(m_as3, m_toJsonName), Multiname(m_core->publicNamespaces(), m_toJsonName)};
    // The AS3 name goes first, and the first one that exists is returned whatever its value. If
    // that is no function, applyToJson leaves the value alone and the public toJSON is not tried.
    for (const Multiname& name : names) {
        if (m_toplevel->hasPropertyByMultiname(value, &name, table))
            return m_toplevel->readProperty(value, &name, table);
    }
    return undefinedAtom;
}

Atom JsonStringifier::applyToJson(Atom value, Atom key)
{
    if (value == undefinedAtom || isNull(value))
        return value;
    const Atom method = toJsonMethod(value);
    if (!isFunctionObject(method))
        return value;
    // The receiver comes first and is not in the count of 1, so toJSON is called on the value with
    // the key as its one argument.
    Atom argv[2] = {value, m_core->convertToString(key)->toAtom()};
    return callAtom(m_toplevel, method, 1, argv);
}

// Returns false when the value has no JSON form, such as undefined or a function. Nothing has been
// written by then, not even the separator, so the caller can leave the member out or put null in
// its place.
bool JsonStringifier::writeProperty(Atom value, Atom key, Atom holder, Place place, bool writeKey)
{
    m_core->checkStack(m_toplevel);
    // toJSON goes first, so the replacer sees its result and has the last word on what is written.
    value = applyToJson(value, key);
    if (m_replacer) {
        // The holder is the receiver; the key, as text, and the value are the arguments.
        Atom argv[3] = {holder, m_core->convertToString(key)->toAtom(), value};
        value = callAtom(m_toplevel, m_replacer->toAtom(), 2, argv);
    }
    const bool isObject = isObjectAtom(value) && !isNull(value);
    const bool written = isNull(value) || (isObject && !isFunctionObject(value)) || isStringAtom(value)
        || isBooleanAtom(value) || isIntAtom(value) || isDoubleAtom(value);
    if (!written)
        return false;
    writeSeparator(place);
    if (writeKey)
        writeKeyPart(key);
    if (isNull(value))
        write("null");
    else if (isObject)
        writeObject(atomObject(value));
    else if (isStringAtom(value))
        writeQuoted(atomString(value));
    else if (isBooleanAtom(value))
        write(atomBoolean(value) ? "true" : "false");
    else
        writeNumber(value);
    return true;
}

// The table holds just the containers now being written, from the outermost inwards. An object
// inside itself is refused, while one that appears twice side by side, as in [a, a], is written
// twice, since leave removed it in between.
void JsonStringifier::enter(VmObject* object)
{
    if (m_writing->contains(object->toAtom()))
        m_toplevel->throwTypeError(kErrCyclic);
    m_writing->add(object->toAtom(), trueAtom);
    ++m_depth;
}

void JsonStringifier::leave(VmObject* object)
{
    m_writing->remove(object->toAtom());
    --m_depth;
}

void JsonStringifier::writeObject(VmObject* object)
{
    // Arrays and vectors branch off before enter, because writeArrayLike makes that call itself; a
    // second one for the same object would be reported as a cycle. The property list does not
    // apply to their elements.
    if (ArrayObject* array = object->asArrayObject())
        return writeArrayLike(array, array->getLengthProperty());
    if (VectorBaseObject::kindOf(object) != BuiltinType::None)
        return writeArrayLike(object, static_cast<VectorBaseObject*>(object)->getLength());
    enter(object);
    write("{");
    Place place = Place::First;
    // A list, even an empty one, replaces the search for members altogether, and its order is the
    // order of the output.
    if (m_propertyList) {
        writeListedMembers(object, place);
    } else {
        const Atom description = TypeDescriber::describeTypeJSON(m_toplevel->scriptEnv()->global(), object->toAtom(),
                                                                 kMemberDescription, m_env);
        const Atom traits = isObjectAtom(description) && !isNull(description)
            ? m_toplevel->getPublicProperty(description, m_core->internLatin1("traits"))
            : undefinedAtom;
        if (isObjectAtom(traits) && !isNull(traits)) {
            // Declared variables come first, then accessors, then dynamic members. All three share
            // place, so commas come out right across the groups.
            writeTraitList(object, m_toplevel->getPublicProperty(traits, m_core->internLatin1("variables")), place);
            writeTraitList(object, m_toplevel->getPublicProperty(traits, m_core->internLatin1("accessors")), place);
        }
        writeDynamicMembers(object, place);
    }
    writeClosing(place == Place::Later);
    write("}");
    leave(object);
}

void JsonStringifier::writeMember(VmObject* object, Atom key, Place& place)
{
    const Atom value = isIntAtom(key) ? object->getByAtom(key)
                                      : m_toplevel->getPublicProperty(object->toAtom(), atomString(key));
    // place moves on only when something was written, so a skipped first member leaves no stray
    // comma before the next one.
    if (writeProperty(value, key, object->toAtom(), place, true))
        place = Place::Later;
}

void JsonStringifier::writeListedMembers(VmObject* object, Place& place)
{
    const uint32_t count = m_propertyList->getLengthProperty();
    for (uint32_t i = 0; i < count; ++i) {
        const Atom name = m_propertyList->getByIndex(i);
        if (isStringAtom(name))
            writeMember(object, m_core->internStringObject(atomString(name))->toAtom(), place);
        else if (isIntAtom(name))
            writeMember(object, m_core->convertToString(name)->toAtom(), place);
    }
}

void JsonStringifier::writeTraitList(VmObject* object, Atom list, Place& place)
{
    if (!isObjectAtom(list) || isNull(list))
        return;
    VmObject* records = atomObject(list);
    const uint32_t count = records->getLengthProperty();
    String* transient = m_core->internLatin1("Transient");
    for (uint32_t i = 0; i < count; ++i) {
        const Atom record = records->getByIndex(i);
        String* access = m_core->convertToString(m_toplevel->getPublicProperty(record, m_core->internLatin1("access")));
        // Keeps access words that begin with r, such as readonly and readwrite, and passes over
        // write-only members, which have no value to read.
        if (access->isEmpty() || access->charCodeAtIndex(0) != 'r')
            continue;
        bool isTransient = false;
        const Atom metadata = m_toplevel->getPublicProperty(record, m_core->internLatin1("metadata"));
        if (isObjectAtom(metadata) && !isNull(metadata) && atomObject(metadata)->asArrayObject()) {
            VmObject* entries = atomObject(metadata);
            // One metadata entry named Transient is enough to leave the member out, and the search
            // stops there.
            for (uint32_t j = 0; j < entries->getLengthProperty() && !isTransient; ++j) {
                const Atom name = m_toplevel->getPublicProperty(entries->getByIndex(j), m_core->internLatin1("name"));
                isTransient = isStringAtom(name) && atomString(name)->equals(transient);
            }
        }
        if (isTransient)
            continue;
        String* name = m_core->convertToString(m_toplevel->getPublicProperty(record, m_core->internLatin1("name")));
        writeMember(object, m_core->internStringObject(name)->toAtom(), place);
    }
}

void JsonStringifier::writeDynamicMembers(VmObject* object, Place& place)
{
    for (int32_t i = object->nextIndex(0); i > 0; i = object->nextIndex(i)) {
        const Atom name = object->nameAtIndex(i);
        // String names must be enumerable and integer names are taken as they are. Names of other
        // kinds, such as objects used as dictionary keys, are passed over by the next test.
        if (isStringAtom(name) && !object->isEnumerableByAtom(name))
            continue;
        if (!isStringAtom(name) && !isIntAtom(name))
            continue;
        const Atom value = object->valueAtIndex(i);
        if (writeProperty(value, name, object->toAtom(), place, true))
            place = Place::Later;
    }
}

void JsonStringifier::writeArrayLike(VmObject* object, uint32_t length)
{
    enter(object);
    write("[");
    // The length counts as a signed 32-bit number.
    const int32_t count = int32_t(length);
    for (int32_t i = 0; i < count; ++i) {
        const Place place = i == 0 ? Place::First : Place::Later;
        // An element without a JSON form still has to hold its position, so null is written for
        // it: [1, undefined, 3] gives [1,null,3]. The separator is written here because
        // writeProperty returned before writing one.
        if (!writeProperty(object->getByIndex(uint32_t(i)), intAtom(i), object->toAtom(), place, false)) {
            writeSeparator(place);
            write("null");
        }
    }
    writeClosing(count > 0);
    write("]");
    // Comes after writeClosing, which relies on the depth that this call takes back.
    leave(object);
}

} // namespace razuvez
