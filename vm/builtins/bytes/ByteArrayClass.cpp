/*
 * Implements what script sees of a byte array. Typed values and text pass through the object's
 * stream, while length, position, clearing and sharing go to the embedded ByteArray, and
 * compression to a ByteArrayCompressor built for the one call. The class object keeps a default
 * encoding that the instance factory copies into the stream of a new array, so createClass
 * installs that factory before it builds the class object. Conversions between script integers and
 * stored widths happen here, around the stream's unsigned readers and writers.
 */
#include "vm/builtins/bytes/ByteArrayClass.h"

#include <atomic>

#include "vm/abc/Traits.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/bytes/ByteArrayCompressor.h"
#include "vm/builtins/bytes/ByteArrayObject.h"
#include "vm/core/ErrorIds.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/exec/DispatchTable.h"

namespace razuvez {

namespace {


// Bytes to allocate behind the native part of an instance: a total size of 96 with a native size
// of 64 gives 32. The factory passes this to placement new as the extra size.
size_t slotRoom(const DispatchTable* instanceTable)
{
    const Traits* traits = instanceTable->traits();
    return traits->totalSize() - traits->nativeSize();
}

Toplevel* toplevelOf(ByteArrayObject* self) { return self->byteArray().toplevel(); }

// The error is raised through the toplevel of self, because bytes is null at that point and has
// none to offer.
ByteArrayObject* nonNullBytes(ByteArrayObject* self, ByteArrayObject* bytes)
{
    if (!bytes)
        toplevelOf(self)->throwTypeErrorName(kErrNullArgument, "bytes");
    return bytes;
}

// Typed values of a ByteArray: the stream's readers and writers over the
// array's own byte source.
template <typename T>
T readAs(ByteArrayObject* self, T (DataInput::*reader)())
{
    // T follows from the reader passed in, so a caller that needs a signed result casts the
    // unsigned value itself.
    return (self->stream().*reader)();
}

// Text from the byte-order marks of UTF-16 (either order) and UTF-8.
String* textAfterByteOrderMark(VmCore* core, const uint8_t* bytes, uint32_t length)
{
    // Two bytes or fewer never count as marked text, which also keeps the read of bytes[2] below
    // inside the array. A lone FF FE therefore falls through to the other decodings in toString.
    if (length <= 2)
        return nullptr;
    const bool little = bytes[0] == 0xFF && bytes[1] == 0xFE;
    if (little || (bytes[0] == 0xFE && bytes[1] == 0xFF)) {
        // The count is in 16-bit units after the mark: 7 bytes give (7 - 2) / 2 = 2 units, and the
        // odd last byte is dropped.
        return core->newStringFromUtf16Ordered(little, reinterpret_cast<const char16_t*>(bytes + 2),
                                               int32_t((length - 2) / 2));
    }
    if (bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
        return core->newStringFromUtf8(reinterpret_cast<const char*>(bytes + 3), int32_t(length - 3));
    return nullptr;
}

} // namespace

ClassClosure* ByteArrayClass::createClass(DispatchTable* classTable)
{
    classTable->instanceTable()->setInstanceFactory(&byteArrayInstanceFactory);
    const Traits* classTraits = classTable->traits();
    // The class object gets room behind its native part in the same way as slotRoom computes it
    // for instances.
    return new (TVgc::GC::collectorOf(classTable), classTraits->totalSize() - classTraits->nativeSize())
        ByteArrayClass(classTable);
}

ByteArrayClass::ByteArrayClass(DispatchTable* classTable) : ClassClosure(classTable) { createPrototype(); }

VmObject* ByteArrayClass::byteArrayInstanceFactory(ClassClosure* classObject)
{
    DispatchTable* table = classObject->instanceTable();
    auto* object = new (TVgc::GC::collectorOf(table), slotRoom(table))
        ByteArrayObject(table, classObject->prototype());
    // Through the class table, which reads the class from its script when a
    // subclass's instance comes first: nothing else may have asked for it yet.
    auto* byteArrayClass =
        static_cast<ByteArrayClass*>(object->toplevel()->builtinClass(builtin::classes::zephyl_utils_ByteArray));
    // An instance of a subclass also takes the default held by ByteArray itself, not one from
    // classObject.
    object->stream().setObjectEncoding(uint8_t(byteArrayClass->defaultObjectEncoding()));
    // Announced last, when the object already carries its encoding.
    object->toplevel()->byteArrayCreated(object);
    return object;
}

uint32_t ByteArrayClass::getDefaultObjectEncoding(ByteArrayClass* self, MethodEnv*)
{
    return self->m_defaultObjectEncoding;
}

// Arrays that already exist keep the encoding their stream was given at creation.
void ByteArrayClass::setDefaultObjectEncoding(ByteArrayClass* self, uint32_t version, MethodEnv*)
{
    self->m_defaultObjectEncoding = version;
}

// ---- Bytes and typed values ------------------------------------------------------------

void ByteArrayClass::readBytes(ByteArrayObject* self, ByteArrayObject* bytes, uint32_t offset, uint32_t length,
                               MethodEnv*)
{
    ByteArray& target = nonNullBytes(self, bytes)->byteArray();
    // Zero asks for everything the stream still has available, not for an empty read.
    if (length == 0)
        length = self->stream().available();
    self->stream().readBytes(target, offset, length);
}

void ByteArrayClass::writeBytes(ByteArrayObject* self, ByteArrayObject* bytes, uint32_t offset, uint32_t length,
                                MethodEnv*)
{
    ByteArray& source = nonNullBytes(self, bytes)->byteArray();
    // Zero means from offset to the end of the source: a source of 10 bytes with offset 4 writes
    // 6.
    if (length == 0)
        length = source.length() - offset;
    self->stream().writeBytes(source, offset, length);
}

void ByteArrayClass::writeBoolean(ByteArrayObject* self, bool value, MethodEnv*) { self->stream().writeBoolean(value); }

void ByteArrayClass::writeByte(ByteArrayObject* self, int32_t value, MethodEnv*)
{
    // Only the low eight bits are kept: 0x1FF and -1 both write 0xFF.
    self->stream().writeU8(uint8_t(value));
}

void ByteArrayClass::writeShort(ByteArrayObject* self, int32_t value, MethodEnv*)
{
    // Keeps the low sixteen bits, so 0x12345 writes 0x2345.
    self->stream().writeU16(uint16_t(value));
}

void ByteArrayClass::writeInt(ByteArrayObject* self, int32_t value, MethodEnv*)
{
    // The cast keeps the bit pattern, so -1 is written as 0xFFFFFFFF, the same word
    // writeUnsignedInt writes for 4294967295.
    self->stream().writeU32(uint32_t(value));
}

void ByteArrayClass::writeUnsignedInt(ByteArrayObject* self, uint32_t value, MethodEnv*)
{
    self->stream().writeU32(value);
}

void ByteArrayClass::writeFloat(ByteArrayObject* self, double value, MethodEnv*)
{
    // Narrowing to single precision loses digits: 0.1 becomes about 0.10000000149.
    self->stream().writeFloat(float(value));
}

void ByteArrayClass::writeDouble(ByteArrayObject* self, double value, MethodEnv*) { self->stream().writeDouble(value); }

// The VM's own toplevel knows no code page: it writes nothing.
void ByteArrayClass::writeMultiByte(ByteArrayObject* self, String* value, String* charSet, MethodEnv*)
{
    // Both arguments are checked before the stream is touched; when both are null, the error names
    // "value".
    if (!value)
        toplevelOf(self)->throwTypeErrorName(kErrNullArgument, "value");
    if (!charSet)
        toplevelOf(self)->throwTypeErrorName(kErrNullArgument, "charSet");
    self->stream().writeMultiByte(value, charSet);
}

void ByteArrayClass::writeUTF(ByteArrayObject* self, String* value, MethodEnv*) { self->stream().writeUTF(value); }

void ByteArrayClass::writeUTFBytes(ByteArrayObject* self, String* value, MethodEnv*)
{
    self->stream().writeUTFBytes(value);
}

bool ByteArrayClass::readBoolean(ByteArrayObject* self, MethodEnv*) { return readAs(self, &DataInput::readBoolean); }

// The cast to int8_t restores the sign: a stored 0xFF reads as -1 here and as 255 through
// readUnsignedByte.
int32_t ByteArrayClass::readByte(ByteArrayObject* self, MethodEnv*) { return int8_t(readAs(self, &DataInput::readU8)); }

uint32_t ByteArrayClass::readUnsignedByte(ByteArrayObject* self, MethodEnv*) { return readAs(self, &DataInput::readU8); }

int32_t ByteArrayClass::readShort(ByteArrayObject* self, MethodEnv*)
{
    // Sign-extends from sixteen bits: 0xFFFE gives -2, where readUnsignedShort gives 65534.
    return int16_t(readAs(self, &DataInput::readU16));
}

uint32_t ByteArrayClass::readUnsignedShort(ByteArrayObject* self, MethodEnv*)
{
    return readAs(self, &DataInput::readU16);
}

int32_t ByteArrayClass::readInt(ByteArrayObject* self, MethodEnv*) { return int32_t(readAs(self, &DataInput::readU32)); }

uint32_t ByteArrayClass::readUnsignedInt(ByteArrayObject* self, MethodEnv*) { return readAs(self, &DataInput::readU32); }

double ByteArrayClass::readFloat(ByteArrayObject* self, MethodEnv*) { return readAs(self, &DataInput::readFloat); }

double ByteArrayClass::readDouble(ByteArrayObject* self, MethodEnv*) { return readAs(self, &DataInput::readDouble); }

// The VM's own toplevel knows no code page: the bytes read as no text.
String* ByteArrayClass::readMultiByte(ByteArrayObject* self, uint32_t length, String* charSet, MethodEnv*)
{
    if (!charSet)
        toplevelOf(self)->throwTypeErrorName(kErrNullArgument, "charSet");
    return self->stream().readMultiByte(length, charSet);
}

String* ByteArrayClass::readUTF(ByteArrayObject* self, MethodEnv*) { return self->stream().readUTF(); }

String* ByteArrayClass::readUTFBytes(ByteArrayObject* self, uint32_t length, MethodEnv*)
{
    return self->stream().readUTFBytes(length);
}

void ByteArrayClass::writeObject(ByteArrayObject* self, Atom object, MethodEnv*) { self->stream().writeObject(object); }

Atom ByteArrayClass::readObject(ByteArrayObject* self, MethodEnv*) { return self->stream().readObject(); }

// ---- Properties -----------------------------------------------------------------------

uint32_t ByteArrayClass::getLength(ByteArrayObject* self, MethodEnv*) { return self->byteArray().length(); }

void ByteArrayClass::setLength(ByteArrayObject* self, uint32_t value, MethodEnv*)
{
    // Takes the setter with the script growth rules, the same one atomicCompareAndSwapLength uses,
    // instead of the plain ByteArray::setLength.
    self->byteArray().setLengthFromScript(value);
}

uint32_t ByteArrayClass::getBytesAvailable(ByteArrayObject* self, MethodEnv*) { return self->stream().available(); }

uint32_t ByteArrayClass::getPosition(ByteArrayObject* self, MethodEnv*) { return self->byteArray().position(); }

void ByteArrayClass::setPosition(ByteArrayObject* self, uint32_t offset, MethodEnv*)
{
    // Stored as given, without a comparison with the length: an array of 10 bytes accepts position
    // 20.
    self->byteArray().setPosition(offset);
}

uint32_t ByteArrayClass::getObjectEncoding(ByteArrayObject* self, MethodEnv*)
{
    return self->stream().objectEncoding();
}

void ByteArrayClass::setObjectEncoding(ByteArrayObject* self, uint32_t version, MethodEnv*)
{
    self->stream().setObjectEncodingChecked(version);
}

String* ByteArrayClass::getEndian(ByteArrayObject* self, MethodEnv*) { return self->stream().endianName(); }

void ByteArrayClass::setEndian(ByteArrayObject* self, String* type, MethodEnv*) { self->stream().setEndianByName(type); }

void ByteArrayClass::clear(ByteArrayObject* self, MethodEnv*)
{
    // Clearing comes first because it can raise an error; the position then stays where it was.
    self->byteArray().clear();
    self->byteArray().setPosition(0);
}

String* ByteArrayClass::toString(ByteArrayObject* self, MethodEnv*)
{
    ByteArray& array = self->byteArray();
    VmCore* core = array.toplevel()->core();
    const uint32_t length = array.length();
    // Read through the buffer because dataPointer() would first copy borrowed bytes, which text
    // decoding has no need to write.
    const uint8_t* bytes = array.buffer()->data();
    if (length == 0)
        return core->emptyString();
    // The order decides the result: a byte-order mark wins over the system code page, and UTF-8 is
    // used when neither yields a string.
    if (String* text = textAfterByteOrderMark(core, bytes, length))
        return text;
    if (String* text = array.toplevel()->decodeSystemCodePage(bytes, length))
        return text;
    return core->newStringFromUtf8(reinterpret_cast<const char*>(bytes), int32_t(length));
}

// ---- Compression ----------------------------------------------------------------------

void ByteArrayClass::compress(ByteArrayObject* self, String* algorithm, MethodEnv*)
{
    ByteArrayCompressor compressor(self->byteArray());
    // The algorithm name is parsed before compression starts, being the argument of the call;
    // uncompress works in the same order.
    compressor.compress(compressor.parseAlgorithm(algorithm));
}

void ByteArrayClass::uncompress(ByteArrayObject* self, String* algorithm, MethodEnv*)
{
    ByteArrayCompressor compressor(self->byteArray());
    compressor.uncompress(compressor.parseAlgorithm(algorithm));
}

// ---- Sharing and atomic operations --------------------------------------------------------

bool ByteArrayClass::getShareable(ByteArrayObject* self, MethodEnv*) { return self->byteArray().isShareable(); }

void ByteArrayClass::setShareable(ByteArrayObject* self, bool newValue, MethodEnv*)
{
    self->byteArray().setShareable(newValue);
}

int32_t ByteArrayClass::atomicCompareAndSwapIntAt(ByteArrayObject* self, int32_t byteIndex, int32_t expectedValue,
                                                  int32_t newValue, MethodEnv*)
{
    ByteArray& array = self->byteArray();
    const uint32_t length = array.length();
    // A negative index turns into a large unsigned one, -4 into 0xFFFFFFFC, and fails the upper
    // bound below without a test of its own.
    const uint32_t index = uint32_t(byteIndex);
    // The length test must come first, or length - 4 would wrap for short arrays. With length 10
    // the bound is 6: index 4 passes, 6 fails on alignment and 8 on the bound.
    if (length < 4 || index > length - 4 || index % 4 != 0)
        array.toplevel()->throwRangeError(kErrRangeInvalid);
    // Asked for only after the index is accepted, since dataPointer() may copy borrowed bytes into
    // storage of the array's own. The swap then writes to that copy and not to the owner's bytes.
    auto* word = reinterpret_cast<int32_t*>(array.dataPointer() + index);
    std::atomic_ref<int32_t> shared(*word);
    // Ends up as the word found in memory either way: a failed exchange overwrites it, and a
    // successful one leaves the expected value, which was the old word. With expected 5 and new 9,
    // a word of 5 becomes 9 and 5 is returned; a word of 7 stays and 7 is returned.
    int32_t seen = expectedValue;
    shared.compare_exchange_strong(seen, newValue, std::memory_order_seq_cst);
    return seen;
}

int32_t ByteArrayClass::atomicCompareAndSwapLength(ByteArrayObject* self, int32_t expectedLength, int32_t newLength,
                                                   MethodEnv*)
{
    ByteArray& array = self->byteArray();
    // This runs before the lengths are compared, so a new length of 512 raises the error on
    // subscribed arrays even when expectedLength does not match. The comparison is signed, so
    // negative lengths are caught here too.
    if (newLength < int32_t(ByteArray::kMinimumDomainMemoryLength) && array.hasSubscribers())
        array.toplevel()->throwError(kErrRangeInvalid);
    const uint32_t length = array.length();
    if (length == uint32_t(expectedLength))
        array.setLengthFromScript(uint32_t(newLength));
    // Returns the length read before any change, so the caller learns the outcome by comparing it
    // with expectedLength: at length 2048, expecting 2048 and asking for 4096 returns 2048.
    return int32_t(length);
}

} // namespace razuvez
