#include "vm/builtins/bytes/Amf3ReadSession.h"

#include <csetjmp>

#include "vm/abc/Traits.h"
#include "vm/builtins/bytes/Amf3CustomTypes.h"
#include "vm/builtins/bytes/Amf3Marker.h"
#include "vm/builtins/bytes/Amf3Session.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/bytes/ByteArrayObject.h"
#include "vm/builtins/bytes/ObjectStreamClass.h"
#include "vm/builtins/bytes/ObjectStreamObject.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/builtins/bytes/DataInput.h"
#include "vm/builtins/date/DateClass.h"
#include "vm/builtins/date/DateMath.h"
#include "vm/builtins/date/DateObject.h"
#include "vm/builtins/e4x/XmlClass.h"
#include "vm/builtins/vector/TypedVectorClass.h"
#include "vm/builtins/vector/VectorClass.h"
#include "vm/core/ExceptionRecord.h"
#include "vm/core/NativeClassTable.h"
#include "vm/core/String.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/TextWriter.h"
#include "vm/core/Toplevel.h"
#include "vm/core/TryFrame.h"
#include "vm/core/VmCore.h"
#include "vm/core/VmObject.h"
#include "vm/gc/GC.h"

namespace razuvez {

namespace {
constexpr int32_t kIndexOutOfBounds = 2006;
constexpr int32_t kInvalidParameter = 2004;
constexpr int32_t kNotExternalizable = 2173;
// The sign bit of a 29-bit integer.
constexpr uint32_t kU29SignBit = 0x10000000;
} // namespace

Amf3ReadSession::Amf3ReadSession(Amf3Session& session, DataInput& input)
    : m_session(session), m_input(input), m_toplevel(session.toplevel())
{
}

void Amf3ReadSession::throwOutOfBounds()
{
    m_toplevel->throwRangeError(kIndexOutOfBounds);
}

void Amf3ReadSession::throwInvalidParameter()
{
    m_toplevel->throwArgumentError(kInvalidParameter);
}

Atom Amf3ReadSession::readValue()
{
    return readMarkedValue(m_input.readU8());
}

Atom Amf3ReadSession::readMarkedValue(uint8_t marker)
{
    if (Amf3CustomTypes* custom = m_session.customTypes()) {
        Atom value = undefinedAtom;
        if (custom->readCustom(*this, marker, value))
            return value;
    }
    switch (marker) {
    case Amf3Marker::kUndefined:
        return undefinedAtom;
    case Amf3Marker::kNull:
        return nullObjectAtom;
    case Amf3Marker::kFalse:
        return falseAtom;
    case Amf3Marker::kTrue:
        return trueAtom;
    case Amf3Marker::kInteger: {
        const uint32_t u29 = readU29();
        return intAtom(int32_t(u29 ^ kU29SignBit) - int32_t(kU29SignBit));
    }
    case Amf3Marker::kDouble:
        return m_toplevel->core()->atomFromDouble(m_input.readDouble());
    case Amf3Marker::kString:
        return readStringBody()->toAtom();
    default:
        if (marker > Amf3Marker::kLastReserved)
            throwOutOfBounds();
        if (!m_session.enterNesting())
            throwOutOfBounds();
        const Atom value = readComplexValue(marker);
        m_session.leaveNesting();
        return value;
    }
}

Atom Amf3ReadSession::readComplexValue(uint8_t marker)
{
    const uint32_t header = readU29();
    switch (marker) {
    case Amf3Marker::kXmlDocument:
    case Amf3Marker::kXml:
        return readXml(header);
    case Amf3Marker::kArray:
        return readArray(header);
    case Amf3Marker::kObject:
        return readObject(header);
    case Amf3Marker::kByteArray:
        return readByteArray(header);
    case Amf3Marker::kDictionary:
        return readDictionary(header);
    case Amf3Marker::kDate:
        return readDate(header);
    case Amf3Marker::kVectorInt:
    case Amf3Marker::kVectorUint:
    case Amf3Marker::kVectorDouble:
        return readNumericVector(marker, header);
    case Amf3Marker::kVectorObject:
        return readObjectVector(header);
    default:
        // The reserved markers.
        throwInvalidParameter();
    }
}

uint32_t Amf3ReadSession::readU29()
{
    uint32_t value = 0;
    for (int i = 0; i < 3; ++i) {
        const uint8_t byte = m_input.readU8();
        value = value << 7 | (byte & 0x7F);
        if (!(byte & 0x80))
            return value;
    }
    return value << 8 | m_input.readU8();
}

String* Amf3ReadSession::readUtf8(uint32_t byteCount)
{
    VmCore* core = m_toplevel->core();
    if (byteCount == 0)
        return core->emptyString();
    m_input.checkAvailable(byteCount);
    // A collector block: an error in the read leaves by long jump.
    TVgc::GC* gc = core->gc();
    auto* bytes = static_cast<char*>(gc->allocate(byteCount, 0));
    m_input.read(bytes, byteCount);
    String* text = core->newStringFromUtf8(bytes, int32_t(byteCount));
    TVgc::GC::freeObject(bytes);
    return text;
}

String* Amf3ReadSession::readStringBody()
{
    const uint32_t header = readU29();
    if (!(header & 1)) {
        String* earlier = m_session.readString(header >> 1);
        if (!earlier)
            throwOutOfBounds();
        return earlier;
    }
    String* s = readUtf8(header >> 1);
    if (!s->isEmpty())
        m_session.addReadString(s);
    return s;
}

Atom Amf3ReadSession::objectReference(uint32_t header)
{
    if (header & 1)
        return 0;
    const Atom earlier = m_session.readObject(header >> 1);
    if (earlier == undefinedAtom)
        throwOutOfBounds();
    return earlier;
}

Atom Amf3ReadSession::readXml(uint32_t header)
{
    if (const Atom earlier = objectReference(header))
        return earlier;
    Atom argv[2] = {undefinedAtom, readUtf8(header >> 1)->toAtom()};
    const Atom xml = XmlClass::of(m_toplevel)->construct(1, argv);
    m_session.addReadObject(xml);
    return xml;
}

Atom Amf3ReadSession::readArray(uint32_t header)
{
    if (const Atom earlier = objectReference(header))
        return earlier;
    const uint32_t dense = header >> 1;
    ArrayObject* array = ArrayClass::of(m_toplevel)->newArray(dense);
    m_session.addReadObject(array->toAtom());
    for (String* name = readStringBody(); !name->isEmpty(); name = readStringBody())
        m_toplevel->setPublicProperty(array->toAtom(), name, readValue());
    for (uint32_t i = 0; i < dense; ++i)
        array->setByIndex(i, readValue());
    return array->toAtom();
}

Atom Amf3ReadSession::construct(uint32_t classId, int32_t argc, Atom* argv)
{
    auto* classObject = static_cast<ClassClosure*>(m_toplevel->builtinClasses()->getOrCreateClass(classId));
    argv[0] = classObject->toAtom();
    return classObject->construct(argc, argv);
}

Atom Amf3ReadSession::readByteArray(uint32_t header)
{
    if (const Atom earlier = objectReference(header))
        return earlier;
    // The stream must hold the bytes before any storage is made for them.
    const uint32_t length = header >> 1;
    m_input.checkAvailable(length);
    Atom argv[1];
    const Atom bytes = construct(builtin::classes::zephyl_utils_ByteArray, 0, argv);
    m_session.addReadObject(bytes);
    ByteArray& array = static_cast<ByteArrayObject*>(atomObject(bytes))->byteArray();
    array.setLength(length);
    if (length)
        m_input.read(array.dataPointer(), length);
    return bytes;
}

Atom Amf3ReadSession::readDictionary(uint32_t header)
{
    if (const Atom earlier = objectReference(header))
        return earlier;
    // Every entry takes two bytes at least.
    const uint32_t count = header >> 1;
    m_input.checkAvailable(1);
    const bool weakKeys = m_input.readU8() != 0;
    if (uint64_t(count) * 2 > m_input.available())
        m_input.throwEOFError();
    Atom argv[2] = {undefinedAtom, weakKeys ? trueAtom : falseAtom};
    const Atom dictionary = construct(builtin::classes::zephyl_utils_Dictionary, 1, argv);
    m_session.addReadObject(dictionary);
    VmCore* core = m_toplevel->core();
    for (uint32_t i = 0; i < count; ++i) {
        Atom key = readValue();
        if (isStringAtom(key))
            key = core->internStringObject(atomString(key))->toAtom();
        else if (!isObjectAtom(key) || isNull(key))
            throwInvalidParameter();
        atomObject(dictionary)->setByAtom(key, readValue());
    }
    return dictionary;
}

Atom Amf3ReadSession::readDate(uint32_t header)
{
    if (const Atom earlier = objectReference(header))
        return earlier;
    DateObject* date = DateClass::of(m_toplevel)->newDate(DateMath::timeClip(m_input.readDouble()));
    m_session.addReadObject(date->toAtom());
    return date->toAtom();
}

namespace {

template <class Instance, typename ReadElement>
Atom readNumbers(Toplevel* toplevel, Amf3Session& session, uint32_t classId, uint32_t length, bool fixed,
                 ReadElement readElement)
{
    auto* vectorClass = static_cast<TypedVectorClass<Instance>*>(toplevel->builtinClasses()->getOrCreateClass(classId));
    Instance* vector = vectorClass->createVector(length, fixed);
    session.addReadObject(vector->toAtom());
    for (uint32_t i = 0; i < length; ++i)
        Instance::setAt(vector, i, readElement());
    return vector->toAtom();
}

} // namespace

Atom Amf3ReadSession::readNumericVector(uint8_t marker, uint32_t header)
{
    if (const Atom earlier = objectReference(header))
        return earlier;
    const uint32_t length = header >> 1;
    const bool fixed = m_input.readU8() != 0;
    // The input must hold every element before any storage is made for them.
    const uint64_t elementSize = marker == Amf3Marker::kVectorDouble ? 8 : 4;
    if (length * elementSize > m_input.available())
        m_input.throwEOFError();
    switch (marker) {
    case Amf3Marker::kVectorInt:
        return readNumbers<IntVectorObject>(m_toplevel, m_session, builtin::classes::__AS3___vec_Vector_int, length,
                                            fixed, [&] { return int32_t(m_input.readU32()); });
    case Amf3Marker::kVectorUint:
        return readNumbers<UIntVectorObject>(m_toplevel, m_session, builtin::classes::__AS3___vec_Vector_uint, length,
                                             fixed, [&] { return m_input.readU32(); });
    default:
        return readNumbers<DoubleVectorObject>(m_toplevel, m_session, builtin::classes::__AS3___vec_Vector_double,
                                               length, fixed, [&] { return m_input.readDouble(); });
    }
}

Atom Amf3ReadSession::readObjectVector(uint32_t header)
{
    if (const Atom earlier = objectReference(header))
        return earlier;
    const uint32_t length = header >> 1;
    const bool fixed = m_input.readU8() != 0;
    String* typeName = m_toplevel->core()->internStringObject(readStringBody());
    // Every element takes its marker byte at least.
    m_input.checkAvailable(length);
    ClassClosure* element = typeName->equalsLatin1("*") ? nullptr : classForAlias(typeName);
    VectorBaseObject* vector = VectorClass::of(m_toplevel)->newVector(element, length);
    vector->setFixed(fixed);
    m_session.addReadObject(vector->toAtom());
    for (uint32_t i = 0; i < length; ++i)
        vector->setByIndex(i, readValue());
    return vector->toAtom();
}

Atom Amf3ReadSession::readObject(uint32_t header)
{
    if (const Atom earlier = objectReference(header))
        return earlier;
    const Amf3TraitsInfo traits = readTraits(header);
    VmObject* object = static_cast<ClassClosure*>(traits.classObject)->constructObject();
    m_session.addReadObject(object->toAtom());
    if (traits.externalizable) {
        readExternal(object);
        return object->toAtom();
    }
    for (uint32_t i = 0; i < traits.nameCount; ++i) {
        String* name = m_session.name(traits.firstName + i);
        storeProperty(object, name, readValue());
    }
    if (!traits.dynamic)
        return object->toAtom();
    for (String* name = readStringBody(); !name->isEmpty(); name = readStringBody())
        storeProperty(object, m_toplevel->core()->internStringObject(name), readValue());
    return object->toAtom();
}

Amf3TraitsInfo Amf3ReadSession::readTraits(uint32_t header)
{
    if ((header & 3) == 1) {
        if ((header >> 2) >= m_session.traitsCount())
            throwOutOfBounds();
        return m_session.traitsAt(header >> 2);
    }
    Amf3TraitsInfo info;
    info.externalizable = header & 4;
    info.dynamic = header & 8;
    info.alias = m_toplevel->core()->internStringObject(readStringBody());
    ClassClosure* classObject = classForAlias(info.alias);
    info.classObject = classObject;
    if (info.externalizable) {
        VmObject* interface =
            m_toplevel->builtinClasses()->getOrCreateClass(builtin::classes::zephyl_utils_IExternalizable);
        if (!classObject->instanceTraits()->isSubtypeOf(static_cast<ClassClosure*>(interface)->instanceTraits()))
            m_toplevel->throwArgumentErrorArgs(kNotExternalizable, info.alias, nullptr);
    }
    const uint32_t count = header >> 4;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t index = m_session.addName(m_toplevel->core()->internStringObject(readStringBody()));
        if (i == 0)
            info.firstName = index;
    }
    info.nameCount = count;
    m_session.addTraits(info);
    return info;
}

ClassClosure* Amf3ReadSession::classForAlias(String* alias)
{
    return static_cast<ClassClosure*>(m_toplevel->classForAlias(alias));
}

void Amf3ReadSession::readExternal(VmObject* object)
{
    VmCore* core = m_toplevel->core();
    const Atom method = m_toplevel->getPublicProperty(object->toAtom(), core->internLatin1("readExternal"));
    ObjectStreamObject* input = ObjectStreamClass::newStream(m_toplevel, builtin::classes::zephyl_utils_ObjectInput);
    input->bindInput(&m_session, &m_input);
    Atom argv[2] = {object->toAtom(), input->toAtom()};
    input->callWhileBound(method, 1, argv);
}

void Amf3ReadSession::storeProperty(VmObject* object, String* name, Atom value)
{
    VmCore* core = m_toplevel->core();
    TryFrame frame;
    frame.enter(core);
    if (setjmp(frame.jmpbuf()) == 0) {
        m_toplevel->setPublicProperty(object->toAtom(), name, value);
        frame.leave();
        return;
    }
    ExceptionRecord* record = core->currentException();
    frame.resumeInCatch();
    frame.leave();
    const StringUtf8View text(core->convertToString(record->value()));
    core->console().writeString(text.c_str()).writeString("\n");
}

} // namespace razuvez
