/*
 * Implements the script natives that work on the stream and AMF3 session an ObjectStreamObject is
 * bound to. Input natives fetch their stream through boundInput and output natives through
 * boundOutput, so an unbound instance raises before its arguments are examined. DataInput and
 * DataOutput then do the typed work, while sign, width and some null checks are settled here.
 * Object values share the session's reference tables, and writeDynamicProperty picks between a
 * sink and an AMF3 writer.
 */
#include "vm/builtins/bytes/ObjectStreamClass.h"

#include "vm/abc/Traits.h"
#include "vm/builtins/bytes/Amf3Writer.h"
#include "vm/builtins/bytes/ByteArrayObject.h"
#include "vm/builtins/bytes/DataInput.h"
#include "vm/builtins/bytes/DataOutput.h"
#include "vm/builtins/bytes/DynamicPropertySink.h"
#include "vm/builtins/bytes/ObjectStreamObject.h"
#include "vm/core/ErrorIds.h"
#include "vm/core/NativeClassTable.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/exec/DispatchTable.h"

namespace razuvez {

namespace {

// The raised error unwinds instead of returning, so the dereference is reached only with a stream
// present. The stream is looked up on each call, since the binding lasts only for the call that
// made it.
DataInput& boundInput(ObjectStreamObject* self)
{
    if (!self->input())
        self->toplevel()->throwTypeErrorName(kErrNullArgument, "[INTERNAL ERROR m_in]");
    return *self->input();
}

DataOutput& boundOutput(ObjectStreamObject* self)
{
    if (!self->output())
        self->toplevel()->throwTypeErrorName(kErrNullArgument, "[INTERNAL ERROR m_out]");
    return *self->output();
}

// Callers fetch the stream first, so when both the stream and the bytes are missing, the error
// names the stream.
ByteArray& nonNullBytes(ObjectStreamObject* self, ByteArrayObject* bytes)
{
    if (!bytes)
        self->toplevel()->throwTypeErrorName(kErrNullArgument, "bytes");
    return bytes->byteArray();
}

// For text that is passed on without a check further down. writeUTF and writeUTFBytes do not need
// it, because DataOutput refuses null there itself.
void requireText(ObjectStreamObject* self, String* text, const char* name)
{
    if (!text)
        self->toplevel()->throwTypeErrorName(kErrNullArgument, name);
}

} // namespace

ClassClosure* ObjectStreamClass::createClass(DispatchTable* classTable)
{
    // The natives below take an ObjectStreamObject as self, so instances have to be allocated with
    // that layout; this hooks in the factory that does it.
    classTable->instanceTable()->setInstanceFactory(&objectStreamInstanceFactory);
    const Traits* classTraits = classTable->traits();
    // Room for the slots beyond the native part: a total size of 96 with a native size of 80 would
    // ask for 16 extra bytes.
    return new (TVgc::GC::collectorOf(classTable), classTraits->totalSize() - classTraits->nativeSize())
        ObjectStreamClass(classTable);
}

ObjectStreamClass::ObjectStreamClass(DispatchTable* classTable) : ClassClosure(classTable) { createPrototype(); }

// Takes the sizes from the instance table, not the class table, and the prototype from the class
// object, whose constructor has created it by then.
VmObject* ObjectStreamClass::objectStreamInstanceFactory(ClassClosure* classObject)
{
    DispatchTable* table = classObject->instanceTable();
    const Traits* traits = table->traits();
    return new (TVgc::GC::collectorOf(table), traits->totalSize() - traits->nativeSize())
        ObjectStreamObject(table, classObject->prototype());
}

ObjectStreamObject* ObjectStreamClass::newStream(Toplevel* toplevel, uint32_t classId)
{
    auto* classObject = static_cast<ClassClosure*>(toplevel->builtinClasses()->getOrCreateClass(classId));
    // The first element is the receiver, not an argument, which is why construct gets a count of
    // 0.
    Atom argv[1] = {classObject->toAtom()};
    // The cast holds only for a classId whose instances come from objectStreamInstanceFactory;
    // another builtin's id would give an object of a different layout.
    return static_cast<ObjectStreamObject*>(atomObject(classObject->construct(0, argv)));
}

// ---- ObjectInput ------------------------------------------------------------------------

void ObjectStreamClass::readBytes(ObjectStreamObject* self, ByteArrayObject* bytes, uint32_t offset, uint32_t length,
                                  MethodEnv*)
{
    DataInput& input = boundInput(self);
    ByteArray& target = nonNullBytes(self, bytes);
    // A length of 0 means all that is left: with 12 bytes available, offset 4 and length 0 fill
    // bytes 4 to 15 of the target.
    input.readBytes(target, offset, length ? length : input.available());
}

bool ObjectStreamClass::readBoolean(ObjectStreamObject* self, MethodEnv*) { return boundInput(self).readBoolean(); }

// The cast to int8_t carries the sign into the wider result: byte 0xFF reads as -1, where
// readUnsignedByte gives 255.
int32_t ObjectStreamClass::readByte(ObjectStreamObject* self, MethodEnv*) { return int8_t(boundInput(self).readU8()); }

uint32_t ObjectStreamClass::readUnsignedByte(ObjectStreamObject* self, MethodEnv*) { return boundInput(self).readU8(); }

// Sign-extended from 16 bits, so 0xFFFE reads as -2 and not 65534.
int32_t ObjectStreamClass::readShort(ObjectStreamObject* self, MethodEnv*) { return int16_t(boundInput(self).readU16()); }

uint32_t ObjectStreamClass::readUnsignedShort(ObjectStreamObject* self, MethodEnv*)
{
    return boundInput(self).readU16();
}

int32_t ObjectStreamClass::readInt(ObjectStreamObject* self, MethodEnv*) { return int32_t(boundInput(self).readU32()); }

uint32_t ObjectStreamClass::readUnsignedInt(ObjectStreamObject* self, MethodEnv*) { return boundInput(self).readU32(); }

double ObjectStreamClass::readFloat(ObjectStreamObject* self, MethodEnv*) { return boundInput(self).readFloat(); }

double ObjectStreamClass::readDouble(ObjectStreamObject* self, MethodEnv*) { return boundInput(self).readDouble(); }

String* ObjectStreamClass::readMultiByte(ObjectStreamObject* self, uint32_t length, String* charSet, MethodEnv*)
{
    DataInput& input = boundInput(self);
    // Checked before the count, so a null charSet raises TypeError 2007 even when too few bytes
    // are left.
    requireText(self, charSet, "charSet");
    return input.readMultiByte(length, charSet);
}

String* ObjectStreamClass::readUTF(ObjectStreamObject* self, MethodEnv*) { return boundInput(self).readUTF(); }

String* ObjectStreamClass::readUTFBytes(ObjectStreamObject* self, uint32_t length, MethodEnv*)
{
    return boundInput(self).readUTFBytes(length);
}

uint32_t ObjectStreamClass::getBytesAvailable(ObjectStreamObject* self, MethodEnv*)
{
    return boundInput(self).available();
}

Atom ObjectStreamClass::readObject(ObjectStreamObject* self, MethodEnv*)
{
    // Goes through the bound session rather than DataInput::readObject, which would start a
    // session of its own and lose the references to values read earlier. The stream's
    // objectEncoding is not consulted here.
    return boundInput(self).readAmf3Value(*self->session());
}

uint32_t ObjectStreamClass::getInputObjectEncoding(ObjectStreamObject* self, MethodEnv*)
{
    return boundInput(self).objectEncoding();
}

void ObjectStreamClass::setInputObjectEncoding(ObjectStreamObject* self, uint32_t version, MethodEnv*)
{
    // The setting belongs to the bound stream, not to this instance, so other users of the stream
    // see it too.
    boundInput(self).setObjectEncodingChecked(version);
}

String* ObjectStreamClass::getInputEndian(ObjectStreamObject* self, MethodEnv*) { return boundInput(self).endianName(); }

void ObjectStreamClass::setInputEndian(ObjectStreamObject* self, String* type, MethodEnv*)
{
    boundInput(self).setEndianByName(type);
}

// ---- ObjectOutput -----------------------------------------------------------------------

void ObjectStreamClass::writeBytes(ObjectStreamObject* self, ByteArrayObject* bytes, uint32_t offset,
                                   uint32_t length, MethodEnv*)
{
    DataOutput& output = boundOutput(self);
    ByteArray& source = nonNullBytes(self, bytes);
    // From 10 source bytes, offset 4 and length 0 give 6. An offset of 12 wraps the subtraction to
    // 0xFFFFFFFE, which DataOutput::writeBytes refuses with RangeError 2006 instead of writing
    // nothing.
    output.writeBytes(source, offset, length ? length : source.length() - offset);
}

void ObjectStreamClass::writeBoolean(ObjectStreamObject* self, bool value, MethodEnv*)
{
    boundOutput(self).writeBoolean(value);
}

void ObjectStreamClass::writeByte(ObjectStreamObject* self, int32_t value, MethodEnv*)
{
    // Keeps the low 8 bits without a range error: -1 writes 0xFF and 257 writes 1.
    boundOutput(self).writeU8(uint8_t(value));
}

void ObjectStreamClass::writeShort(ObjectStreamObject* self, int32_t value, MethodEnv*)
{
    // Keeps the low 16 bits, so 65537 writes 1 and -2 writes 0xFFFE.
    boundOutput(self).writeU16(uint16_t(value));
}

void ObjectStreamClass::writeInt(ObjectStreamObject* self, int32_t value, MethodEnv*)
{
    boundOutput(self).writeU32(uint32_t(value));
}

void ObjectStreamClass::writeUnsignedInt(ObjectStreamObject* self, uint32_t value, MethodEnv*)
{
    boundOutput(self).writeU32(value);
}

void ObjectStreamClass::writeFloat(ObjectStreamObject* self, double value, MethodEnv*)
{
    // Narrowed to single precision, so a value such as 0.1 reads back slightly different.
    boundOutput(self).writeFloat(float(value));
}

void ObjectStreamClass::writeDouble(ObjectStreamObject* self, double value, MethodEnv*)
{
    boundOutput(self).writeDouble(value);
}

void ObjectStreamClass::writeMultiByte(ObjectStreamObject* self, String* value, String* charSet, MethodEnv*)
{
    DataOutput& output = boundOutput(self);
    // DataOutput::writeMultiByte checks neither text, so both are tested here, value first.
    requireText(self, value, "value");
    requireText(self, charSet, "charSet");
    output.writeMultiByte(value, charSet);
}

void ObjectStreamClass::writeUTF(ObjectStreamObject* self, String* value, MethodEnv*)
{
    boundOutput(self).writeUTF(value);
}

void ObjectStreamClass::writeUTFBytes(ObjectStreamObject* self, String* value, MethodEnv*)
{
    boundOutput(self).writeUTFBytes(value);
}

void ObjectStreamClass::writeObject(ObjectStreamObject* self, Atom object, MethodEnv*)
{
    // Uses the bound session's tables, so an object already written in this session can go out as
    // a reference. DataOutput::writeObject would begin a separate session.
    boundOutput(self).writeAmf3Value(*self->session(), object);
}

uint32_t ObjectStreamClass::getOutputObjectEncoding(ObjectStreamObject* self, MethodEnv*)
{
    return boundOutput(self).objectEncoding();
}

void ObjectStreamClass::setOutputObjectEncoding(ObjectStreamObject* self, uint32_t version, MethodEnv*)
{
    boundOutput(self).setObjectEncodingChecked(version);
}

String* ObjectStreamClass::getOutputEndian(ObjectStreamObject* self, MethodEnv*)
{
    return boundOutput(self).endianName();
}

void ObjectStreamClass::setOutputEndian(ObjectStreamObject* self, String* type, MethodEnv*)
{
    boundOutput(self).setEndianByName(type);
}

// ---- DynamicPropertyOutput ------------------------------------------------------------------

void ObjectStreamClass::writeDynamicProperty(ObjectStreamObject* self, String* name, Atom value, MethodEnv*)
{
    // An instance with neither target ignores the call, even one with a null name; the name is
    // checked only once there is somewhere to write.
    if (!self->output() && !self->propertySink())
        return;
    requireText(self, name, "name");
    // The sink takes precedence over the output. It is promised a name that is never null, which
    // the check above ensures.
    if (DynamicPropertySink* sink = self->propertySink())
        return sink->writeDynamicProperty(name, value);
    // An AMF3 dynamic member is its name as a string without a marker, then its value with one, so
    // the two calls must stay in this order.
    Amf3Writer writer(*self->session(), *self->output());
    writer.writeStringBody(name);
    writer.writeValue(value);
}

} // namespace razuvez
