/*
 * Turns a script value into AMF3 bytes: writeValue() chooses a marker from the atom's kind, and
 * the body writer for that kind follows it, calling writeValue() again for nested values. Strings,
 * complex objects and traits pass through the session's tables, so a repeat within the session
 * becomes a short index. A complex object enters its table before its contents are written, which
 * is what lets a cyclic graph end. The order of table entries is part of the format, because a
 * reader numbers them in the order they arrive. Script code can run in mid-write, through getters,
 * writeExternal and a registered property writer.
 */
#include "vm/builtins/bytes/Amf3Writer.h"

#include "vm/abc/Binding.h"
#include "vm/abc/Traits.h"
#include "vm/abc/TraitsBindings.h"
#include "vm/abc/TraitsMetadata.h"
#include "vm/abc/PoolObject.h"
#include "vm/core/MultinameHashtable.h"
#include "vm/core/Namespace.h"
#include "vm/builtins/bytes/Amf3CustomTypes.h"
#include "vm/builtins/bytes/Amf3Marker.h"
#include "vm/builtins/bytes/Amf3Session.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/builtins/DictionaryObject.h"
#include "vm/builtins/bytes/ByteArrayObject.h"
#include "vm/builtins/bytes/ObjectEncodingClass.h"
#include "vm/builtins/bytes/ObjectStreamClass.h"
#include "vm/builtins/bytes/ObjectStreamObject.h"
#include "vm/builtins/date/DateObject.h"
#include "vm/builtins/vector/DoubleVectorObject.h"
#include "vm/builtins/vector/IntVectorObject.h"
#include "vm/builtins/vector/ObjectVectorObject.h"
#include "vm/builtins/vector/TypedVectorClass.h"
#include "vm/builtins/vector/UIntVectorObject.h"
#include "vm/core/NativeClassTable.h"
#include "vm/core/HeapHashtable.h"
#include "vm/builtins/bytes/DataOutput.h"
#include "vm/builtins/e4x/XmlObject.h"
#include "vm/core/String.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/core/VmObject.h"

namespace razuvez {

namespace {
// Raised as a RangeError for a U29, an inline length, a member count or a nesting depth past its
// limit.
constexpr int32_t kIndexOutOfBounds = 2006;
// Raised as an ArgumentError for a namespace value and for an externalizable class without an
// alias.
constexpr int32_t kInvalidParameter = 2004;
} // namespace

// The session and the output are held by reference, so both must outlive the writer.
Amf3Writer::Amf3Writer(Amf3Session& session, DataOutput& output)
    : m_session(session), m_output(output), m_toplevel(session.toplevel())
{
}

void Amf3Writer::writeValue(Atom value)
{
    if (value == undefinedAtom)
        return m_output.writeU8(Amf3Marker::kUndefined);
    // Null is dealt with before the switch, so the string and object cases below have a real
    // pointer to work with.
    if (isNull(value))
        return m_output.writeU8(Amf3Marker::kNull);
    switch (atomKind(value)) {
    case kBooleanType:
        return m_output.writeU8(atomBoolean(value) ? Amf3Marker::kTrue : Amf3Marker::kFalse);
    case kStringType:
        m_output.writeU8(Amf3Marker::kString);
        return writeStringBody(atomString(value));
    // AMF3 has no form for a namespace. The throw leaves by long jump, so control does not run on
    // into the object case.
    case kNamespaceType:
        m_toplevel->throwArgumentError(kInvalidParameter);
    case kObjectType:
        return writeObjectValue(atomObject(value));
    default:
        return writeNumber(value);
    }
}

void Amf3Writer::writeNumber(Atom value)
{
    // An int atom can be wider than the 29 bits of the integer form. 268435455 still goes as an
    // integer, while 268435456 goes as a double.
    if (isIntAtom(value) && atomInt(value) >= kSmallestInteger && atomInt(value) <= kLargestInteger) {
        m_output.writeU8(Amf3Marker::kInteger);
        // The mask keeps the low 29 bits of the two's complement form: -1 becomes 0x1FFFFFFF, and
        // -268435456 becomes 0x10000000.
        return writeU29(uint32_t(atomInt(value)) & kLargestU29);
    }
    m_output.writeU8(Amf3Marker::kDouble);
    m_output.writeDouble(isIntAtom(value) ? double(atomInt(value)) : atomDouble(value));
}

// Writes the high bits first, seven to a byte, with the top bit of a byte saying that another
// follows. A fourth byte has no such flag and carries eight bits, which makes 7 + 7 + 7 + 8 = 29.
void Amf3Writer::writeU29(uint32_t value)
{
    if (value > kLargestU29)
        m_toplevel->throwRangeError(kIndexOutOfBounds);
    if (value < 0x80)
        return m_output.writeU8(uint8_t(value));
    // 0x80 is the first value to need two bytes: 0x80 >> 7 is 1, so it goes out as 0x81 0x00.
    if (value < 0x4000) {
        m_output.writeU8(uint8_t(value >> 7 | 0x80));
        return m_output.writeU8(uint8_t(value & 0x7F));
    }
    if (value < 0x200000) {
        m_output.writeU8(uint8_t(value >> 14 | 0x80));
        m_output.writeU8(uint8_t((value >> 7 & 0x7F) | 0x80));
        return m_output.writeU8(uint8_t(value & 0x7F));
    }
    // The shifts are 22, 15 and 8 rather than multiples of seven because the last byte takes eight
    // bits. 0x200000 goes out as 0x80 0xC0 0x80 0x00.
    m_output.writeU8(uint8_t(value >> 22 | 0x80));
    m_output.writeU8(uint8_t((value >> 15 & 0x7F) | 0x80));
    m_output.writeU8(uint8_t((value >> 8 & 0x7F) | 0x80));
    m_output.writeU8(uint8_t(value & 0xFF));
}

void Amf3Writer::writeInlineLength(uint64_t length)
{
    // The flag bit takes one of the 29 bits, so the longest length is 0x0FFFFFFF. The test comes
    // before the shift and the narrowing, which could otherwise drop high bits.
    if (length > kLargestU29 >> 1)
        m_toplevel->throwRangeError(kIndexOutOfBounds);
    // A low bit of 1 says that the body follows, and 0 that the rest is a table index. A length of
    // 5 is written as 11.
    writeU29(uint32_t(length << 1 | 1));
}

void Amf3Writer::writeStringBody(String* s)
{
    // The empty string is an inline length of 0, which is the U29 value 1. It is never entered in
    // the table, so it takes up no index there.
    if (s->length() == 0)
        return writeU29(1);
    // Interning gives equal texts one String object, so two separate strings with the same
    // characters share a table entry.
    String* interned = m_toplevel->core()->internStringObject(s);
    // A miss enters the string as well as returning -1, so the inline form has to follow. A hit at
    // index 3 is written as 6.
    const int64_t index = m_session.findOrAddString(interned);
    if (index >= 0)
        return writeU29(uint32_t(index) << 1);
    const StringUtf8View utf8(interned);
    // The length counts UTF-8 bytes, not characters: a one-character string whose character takes
    // two bytes has length 2 and the U29 value 5.
    writeInlineLength(uint32_t(utf8.length()));
    m_output.write(utf8.c_str(), uint32_t(utf8.length()));
}

bool Amf3Writer::isFunction(Atom value) const
{
    if (!isObjectAtom(value))
        return false;
    // Walks up the base classes, so an instance of a class derived from a function type counts as
    // a function too.
    for (const Traits* t = atomObject(value)->traits(); t; t = t->base()) {
        if (t->builtinType() == BuiltinType::Function || t->builtinType() == BuiltinType::MethodClosure)
            return true;
    }
    return false;
}

void Amf3Writer::writeMarker(uint8_t marker)
{
    m_output.writeU8(marker);
}

void Amf3Writer::writeObjectValue(VmObject* object)
{
    // Custom kinds get the first chance at an object. When one takes it, nothing below runs, so it
    // has to write its own marker, and no nesting level is counted here.
    if (Amf3CustomTypes* custom = m_session.customTypes(); custom && custom->writeCustom(*this, object))
        return;
    // A function has no AMF3 form and becomes undefined. It returns before enterNesting(), so
    // there is no level to give back.
    if (isFunction(object->toAtom()))
        return m_output.writeU8(Amf3Marker::kUndefined);
    m_toplevel->core()->checkStack(m_toplevel);
    // Nested objects come back through here by way of writeValue(), so this bounds the recursion.
    if (!m_session.enterNesting())
        m_toplevel->throwRangeError(kIndexOutOfBounds);
    // Each branch writes its marker before the body writer looks for a reference, because a
    // reference also follows the marker of its kind. The plain object branch must stay last, as it
    // would accept the others too.
    if (object->traits()->builtinType() == BuiltinType::XML) {
        m_output.writeU8(Amf3Marker::kXml);
        writeXml(static_cast<XmlObject*>(object));
    } else if (DateObject* date = DateObject::fromAtom(object->toAtom())) {
        m_output.writeU8(Amf3Marker::kDate);
        writeDate(date);
    } else if (ArrayObject* array = object->asArrayObject()) {
        m_output.writeU8(Amf3Marker::kArray);
        writeArray(array);
    } else if (isInstanceOf(object, builtin::classes::zephyl_utils_ByteArray)) {
        m_output.writeU8(Amf3Marker::kByteArray);
        writeByteArray(static_cast<ByteArrayObject*>(object));
    } else if (isInstanceOf(object, builtin::classes::zephyl_utils_Dictionary)) {
        m_output.writeU8(Amf3Marker::kDictionary);
        writeDictionary(static_cast<DictionaryObject*>(object));
    } else if (const BuiltinType kind = VectorBaseObject::kindOf(object); kind != BuiltinType::None) {
        writeVector(static_cast<VectorBaseObject*>(object), kind);
    } else {
        m_output.writeU8(Amf3Marker::kObject);
        writeObject(object);
    }
    // Pairs with enterNesting() above. A branch that returned early would use up a level for the
    // rest of the session.
    m_session.leaveNesting();
}

// A miss enters the object at the next index, so callers must do this before writing any contents:
// a child that points back to its parent then finds it. A hit at index 2 is written as 4.
bool Amf3Writer::writeObjectReference(VmObject* object)
{
    const int64_t index = m_session.findOrAddObject(object);
    if (index < 0)
        return false;
    writeU29(uint32_t(index) << 1);
    return true;
}

void Amf3Writer::writeXml(XmlObject* xml)
{
    if (writeObjectReference(xml))
        return;
    writeTextBody(xml->toXMLString());
}

void Amf3Writer::writeTextBody(String* text)
{
    const StringUtf8View utf8(text);
    writeInlineLength(uint32_t(utf8.length()));
    m_output.write(utf8.c_str(), uint32_t(utf8.length()));
}

void Amf3Writer::writeDate(DateObject* date)
{
    if (writeObjectReference(date))
        return;
    // A date has no length, so the U29 holds just the inline flag. The time follows as a double.
    writeU29(1);
    m_output.writeDouble(date->time());
}

bool Amf3Writer::isInstanceOf(VmObject* object, uint32_t classId) const
{
    // Without a class for this id there can be no instance of it, so null gives false.
    ClassClosure* builtin = ClassClosure::builtinClass(m_toplevel, classId);
    return builtin && object->traits()->isSubtypeOf(builtin->instanceTraits());
}

void Amf3Writer::writeByteArray(ByteArrayObject* bytes)
{
    if (writeObjectReference(bytes))
        return;
    // The bytes are read through buffer() and not dataPointer(), which would first make borrowed
    // storage writable.
    ByteArray& array = bytes->byteArray();
    const uint32_t length = array.length();
    writeInlineLength(length);
    if (length)
        m_output.write(array.buffer()->data(), length);
}

void Amf3Writer::writeDictionary(DictionaryObject* dictionary)
{
    if (writeObjectReference(dictionary))
        return;
    // Collected weak keys are passed over (and dropped) by the enumeration.
    uint32_t count = 0;
    // The count comes ahead of the entries in the output, so a first pass finds it before a second
    // one writes them.
    for (int32_t i = dictionary->nextIndex(0); i > 0; i = dictionary->nextIndex(i))
        ++count;
    writeInlineLength(count);
    m_output.writeU8(dictionary->table()->weakKeys() ? 1 : 0);
    VmCore* core = m_toplevel->core();
    for (int32_t i = dictionary->nextIndex(0); i > 0; i = dictionary->nextIndex(i)) {
        const Atom key = dictionary->nameAtIndex(i);
        // Integer keys go out as strings: the key 7 is written as "7". Other keys keep their own
        // type, objects included.
        writeValue(isIntAtom(key) ? core->convertToString(key)->toAtom() : key);
        writeValue(dictionary->valueAtIndex(i));
    }
}

void Amf3Writer::writeVector(VectorBaseObject* vector, BuiltinType kind)
{
    // The marker tells the element kinds apart and comes first even for a reference.
    switch (kind) {
    case BuiltinType::VectorInt: m_output.writeU8(Amf3Marker::kVectorInt); break;
    case BuiltinType::VectorUint: m_output.writeU8(Amf3Marker::kVectorUint); break;
    case BuiltinType::VectorDouble: m_output.writeU8(Amf3Marker::kVectorDouble); break;
    default: m_output.writeU8(Amf3Marker::kVectorObject); break;
    }
    if (writeObjectReference(vector))
        return;
    const uint32_t length = vector->getLength();
    writeInlineLength(length);
    m_output.writeU8(vector->isFixed() ? 1 : 0);
    switch (kind) {
    case BuiltinType::VectorInt:
        // Vector integers take a fixed four bytes, unlike the variable-length U29 of single
        // integers, so the full 32-bit range fits.
        for (uint32_t i = 0; i < length; ++i)
            m_output.writeU32(uint32_t(IntVectorObject::getAtUint(static_cast<IntVectorObject*>(vector), i)));
        return;
    case BuiltinType::VectorUint:
        for (uint32_t i = 0; i < length; ++i)
            m_output.writeU32(UIntVectorObject::getAtUint(static_cast<UIntVectorObject*>(vector), i));
        return;
    case BuiltinType::VectorDouble:
        for (uint32_t i = 0; i < length; ++i)
            m_output.writeDouble(DoubleVectorObject::getAtUint(static_cast<DoubleVectorObject*>(vector), i));
        return;
    default: {
        writeStringBody(elementTypeName(vector));
        // Getters run by the elements may shorten the vector: the read then
        // raises RangeError 1125 rather than writing fewer values than counted.
        auto* objects = static_cast<ObjectVectorObject*>(vector);
        for (uint32_t i = 0; i < length; ++i)
            writeValue(objects->getAt(i));
        return;
    }
    }
}

String* Amf3Writer::elementTypeName(VectorBaseObject* vector)
{
    VmCore* core = m_toplevel->core();
    ClassClosure* untyped = ClassClosure::builtinClass(m_toplevel, builtin::classes::__AS3___vec_Vector_object);
    auto* vectorClass = static_cast<ObjectVectorClass*>(vector->vectorClass());
    // Vector.<*> is recognised by its class before elementType() is asked for.
    if (vectorClass == untyped)
        return core->internLatin1("*");
    return m_toplevel->aliasForTraits(vectorClass->elementType());
}

// Dense values carry no names, so none may be left out between two others. With a function at
// index 1 of three elements the count is 1, and the element at index 2 goes out as a named entry
// instead.
uint32_t Amf3Writer::denseCount(ArrayObject* array)
{
    const uint32_t length = array->getLengthProperty();
    uint32_t count = 0;
    while (count < length && array->hasByIndex(count) && !isFunction(array->getByIndex(count)))
        ++count;
    return count;
}

void Amf3Writer::writeArray(ArrayObject* array)
{
    if (writeObjectReference(array))
        return;
    const uint32_t dense = denseCount(array);
    writeInlineLength(dense);
    VmCore* core = m_toplevel->core();
    // The first pass writes what lies outside the dense run, as name and value pairs: named
    // properties, and elements after a gap or a function.
    for (int32_t i = array->nextIndex(0); i > 0; i = array->nextIndex(i)) {
        const Atom name = array->nameAtIndex(i);
        // These indices are written by position further down, and would otherwise appear twice.
        if (isIntAtom(name) && atomInt(name) >= 0 && atomInt(name) < int64_t(dense))
            continue;
        const Atom value = array->valueAtIndex(i);
        if (isFunction(value))
            continue;
        writeStringBody(core->convertToString(name));
        writeValue(value);
    }
    // An empty string closes the named part, and the dense values follow without names.
    writeU29(1);
    for (uint32_t i = 0; i < dense; ++i)
        writeValue(array->getByIndex(i));
}

void Amf3Writer::writeObject(VmObject* object)
{
    if (writeObjectReference(object))
        return;
    // The record is returned by value and refers to its names by index, so it stays usable while
    // nested values add traits and names to the session.
    const Amf3TraitsInfo info = writeObjectTraits(object);
    // Such an object writes its own body, so neither member values nor a closing empty name
    // follow.
    if (info.externalizable)
        return writeExternal(object);
    // Values go out in the order of the names in the traits record, as a reader matches them by
    // position. Reading a property may run a getter.
    for (uint32_t i = 0; i < info.nameCount; ++i)
        writeValue(m_toplevel->getPublicProperty(object->toAtom(), m_session.name(info.firstName + i)));
    if (!info.dynamic)
        return;
    // Whichever way the dynamic properties are written, the empty name that closes them is added
    // here.
    if (!writeDynamicPropertiesByWriter(object))
        writeDynamicProperties(object);
    writeU29(1);
}

bool Amf3Writer::isExternalizable(Traits* traits) const
{
    VmObject* interface = m_toplevel->builtinClasses()->getOrCreateClass(builtin::classes::zephyl_utils_IExternalizable);
    return traits->isSubtypeOf(static_cast<ClassClosure*>(interface)->instanceTraits());
}

void Amf3Writer::writeExternal(VmObject* object)
{
    VmCore* core = m_toplevel->core();
    const Atom method = m_toplevel->getPublicProperty(object->toAtom(), core->internLatin1("writeExternal"));
    ObjectStreamObject* output = ObjectStreamClass::newStream(m_toplevel, builtin::classes::zephyl_utils_ObjectOutput);
    // The stream shares this write's session and output, so what the script writes uses the same
    // tables and lands in the right place.
    output->bindOutput(&m_session, &m_output);
    Atom argv[2] = {object->toAtom(), output->toAtom()};
    // argv[0] is the receiver and is not included in the argument count of 1.
    output->callWhileBound(method, 1, argv);
}

bool Amf3Writer::writeDynamicPropertiesByWriter(VmObject* object)
{
    ObjectEncodingClass* encoding = ObjectEncodingClass::existing(m_toplevel);
    VmObject* writer = encoding ? encoding->dynamicPropertyWriter() : nullptr;
    // False sends the caller to writeDynamicProperties().
    if (!writer)
        return false;
    VmCore* core = m_toplevel->core();
    const Atom method = m_toplevel->getPublicProperty(writer->toAtom(), core->internLatin1("writeDynamicProperties"));
    // A registered writer without a usable method still counts as having dealt with the object: no
    // dynamic property is written, and the caller just closes the list.
    if (!isObjectAtom(method) || isNull(method))
        return true;
    ObjectStreamObject* output =
        ObjectStreamClass::newStream(m_toplevel, builtin::classes::zephyl_net_DynamicPropertyOutput);
    output->bindOutput(&m_session, &m_output);
    Atom argv[3] = {writer->toAtom(), object->toAtom(), output->toAtom()};
    output->callWhileBound(method, 2, argv);
    return true;
}

Amf3TraitsInfo Amf3Writer::writeObjectTraits(VmObject* object)
{
    Traits* traits = object->traits();
    const int64_t index = m_session.findTraits(traits);
    if (index >= 0) {
        // The low bits 01 mean an inline object with traits already sent. Index 3 is written as
        // 13.
        writeU29(uint32_t(index) << 2 | 1);
        return m_session.traitsAt(uint32_t(index));
    }
    Amf3TraitsInfo info;
    info.alias = m_toplevel->aliasForTraits(traits);
    info.dynamic = traits->isDynamic();
    info.externalizable = isExternalizable(traits);
    // A reader finds the class that reads itself by its alias alone.
    if (info.externalizable && info.alias->isEmpty())
        m_toplevel->throwArgumentError(kInvalidParameter);
    // Must come before addWrittenTraits(), which stores the name run found here. An externalizable
    // class keeps a count of 0.
    if (!info.externalizable)
        collectMembers(traits, info);
    m_session.addWrittenTraits(traits, info);
    writeInlineTraitsHeader(info);
    writeStringBody(info.alias);
    for (uint32_t i = 0; i < info.nameCount; ++i)
        writeStringBody(m_session.name(info.firstName + i));
    return info;
}

void Amf3Writer::writeInlineTraitsHeader(const Amf3TraitsInfo& info)
{
    // Four flag bits sit below the count, which leaves 25 bits for it.
    if (info.nameCount > kLargestU29 >> 4)
        m_toplevel->throwRangeError(kIndexOutOfBounds);
    // From the low end, the bits say inline object, inline traits, externalizable and dynamic. A
    // dynamic class with two members gives 2 << 4 | 8 | 3 = 43, and a sealed externalizable one
    // gives 7.
    writeU29(info.nameCount << 4 | uint32_t(info.dynamic) << 3 | (info.externalizable ? 7 : 3));
}

// Goes from the class up through its bases. Nothing else adds names during the loop, so they form
// one unbroken run that firstName and nameCount can describe.
void Amf3Writer::collectMembers(Traits* traits, Amf3TraitsInfo& info)
{
    TraitsMetadata* metadata = traits->getMetadata();
    for (TraitsBindings* bindings = traits->getBindings(); bindings; bindings = bindings->base()) {
        const MultinameHashtable& names = bindings->names();
        for (int32_t i = names.next(0); i > 0; i = names.next(i)) {
            const MultinameHashtable::Quad& quad = names.quadAt(i);
            const Binding binding = Binding(quad.value);
            // A property needs both a getter and a setter, since a reader has to assign the value
            // again.
            const bool serialisable = bindingKind(binding) == BindingKind::VarSlot
                || (isAccessorBinding(binding) && hasGetter(binding) && hasSetter(binding));
            // The name check drops a base class's member when a derived class has already listed
            // the same name.
            if (!serialisable || !quad.ns->isPublic() || hasMemberNamed(info, quad.name)
                || (metadata && isTransient(metadata, binding)))
                continue;
            const uint32_t index = m_session.addName(quad.name);
            if (info.nameCount++ == 0)
                info.firstName = index;
        }
    }
}

bool Amf3Writer::isTransient(TraitsMetadata* metadata, Binding binding) const
{
    String* transient = m_toplevel->core()->internLatin1("Transient");
    const auto names = [&](TraitsMetadata::Position at) {
        // A zero position means that the member has no metadata to search.
        return at.position && at.pool->metadataHasName(at.position, transient);
    };
    if (bindingKind(binding) == BindingKind::VarSlot)
        return names(metadata->slotMetadata(slotIndexOf(binding)));
    return names(metadata->methodMetadata(getterIdOf(binding))) || names(metadata->methodMetadata(setterIdOf(binding)));
}

bool Amf3Writer::hasMemberNamed(const Amf3TraitsInfo& info, String* name) const
{
    for (uint32_t i = 0; i < info.nameCount; ++i) {
        // Compares pointers, so it relies on equal names being the same String object.
        if (m_session.name(info.firstName + i) == name)
            return true;
    }
    return false;
}

void Amf3Writer::writeDynamicProperties(VmObject* object)
{
    VmCore* core = m_toplevel->core();
    for (int32_t i = object->nextIndex(0); i > 0; i = object->nextIndex(i)) {
        String* name = core->convertToString(object->nameAtIndex(i));
        const Atom value = object->valueAtIndex(i);
        // An empty name would be read as the end of the list, so such a property is left out, as
        // functions are.
        if (name->length() == 0 || isFunction(value))
            continue;
        writeStringBody(name);
        writeValue(value);
    }
}

} // namespace razuvez
