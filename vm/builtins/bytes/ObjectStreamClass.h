/*
 * Declares one native class object that serves three script classes, so the same instance layout
 * carries input, output and property-writing calls. The natives are static and receive the
 * instance as self, which lets a null binding be reported as a script error. newStream makes an
 * instance, the AMF3 code binds it, and the natives then act on that binding.
 */
#pragma once

// The class object of ObjectInput, ObjectOutput and DynamicPropertyOutput,
// and the natives of their instances: the stream operations of the AMF3
// session an instance is bound to. An ObjectInput or ObjectOutput used
// outside its call raises TypeError 2007 naming its missing stream.

#include <cstdint>

#include "vm/builtins/ClassClosure.h"

namespace razuvez {

class ByteArrayObject;
class MethodEnv;
class ObjectStreamObject;
class String;

// Holds no state of its own: the stream, sink and session are all reached through the self
// argument.
class ObjectStreamClass final : public ClassClosure {
public:
    // Also installs objectStreamInstanceFactory on the instance table, so it has to run before the
    // first instance is constructed.
    static ClassClosure* createClass(DispatchTable* classTable);
    explicit ObjectStreamClass(DispatchTable* classTable);

    // Allocates an instance with room for its script slots, in the collector that owns the
    // instance table.
    static VmObject* objectStreamInstanceFactory(ClassClosure* classObject);
    // A new instance of the builtin class, for the AMF3 code to bind.
    static ObjectStreamObject* newStream(Toplevel* toplevel, uint32_t classId);

    // ---- ObjectInput ----------------------------------------------------------------

    static void readBytes(ObjectStreamObject* self, ByteArrayObject* bytes, uint32_t offset, uint32_t length,
                          MethodEnv* env);
    // Any non-zero byte is true, not just 1.
    static bool readBoolean(ObjectStreamObject* self, MethodEnv* env);
    static int32_t readByte(ObjectStreamObject* self, MethodEnv* env);
    static uint32_t readUnsignedByte(ObjectStreamObject* self, MethodEnv* env);
    static int32_t readShort(ObjectStreamObject* self, MethodEnv* env);
    static uint32_t readUnsignedShort(ObjectStreamObject* self, MethodEnv* env);
    // Same four bytes as readUnsignedInt, reinterpreted: 0xFFFFFFFF is -1 here.
    static int32_t readInt(ObjectStreamObject* self, MethodEnv* env);
    static uint32_t readUnsignedInt(ObjectStreamObject* self, MethodEnv* env);
    // Reads 4 bytes and widens them to double without loss.
    static double readFloat(ObjectStreamObject* self, MethodEnv* env);
    static double readDouble(ObjectStreamObject* self, MethodEnv* env);
    // Unlike in readBytes, a length of 0 is not replaced by what is left.
    static String* readMultiByte(ObjectStreamObject* self, uint32_t length, String* charSet, MethodEnv* env);
    static String* readUTF(ObjectStreamObject* self, MethodEnv* env);
    // A length of 0 gives the empty string and leaves the stream where it is.
    static String* readUTFBytes(ObjectStreamObject* self, uint32_t length, MethodEnv* env);
    static uint32_t getBytesAvailable(ObjectStreamObject* self, MethodEnv* env);
    static Atom readObject(ObjectStreamObject* self, MethodEnv* env);
    static uint32_t getInputObjectEncoding(ObjectStreamObject* self, MethodEnv* env);
    // Accepts 0 and 3; 1 or 2 raises ArgumentError 2008.
    static void setInputObjectEncoding(ObjectStreamObject* self, uint32_t version, MethodEnv* env);
    static String* getInputEndian(ObjectStreamObject* self, MethodEnv* env);
    static void setInputEndian(ObjectStreamObject* self, String* type, MethodEnv* env);

    // ---- ObjectOutput ---------------------------------------------------------------

    static void writeBytes(ObjectStreamObject* self, ByteArrayObject* bytes, uint32_t offset, uint32_t length,
                           MethodEnv* env);
    // Writes one byte, 1 or 0.
    static void writeBoolean(ObjectStreamObject* self, bool value, MethodEnv* env);
    static void writeByte(ObjectStreamObject* self, int32_t value, MethodEnv* env);
    static void writeShort(ObjectStreamObject* self, int32_t value, MethodEnv* env);
    static void writeInt(ObjectStreamObject* self, int32_t value, MethodEnv* env);
    static void writeUnsignedInt(ObjectStreamObject* self, uint32_t value, MethodEnv* env);
    static void writeFloat(ObjectStreamObject* self, double value, MethodEnv* env);
    static void writeDouble(ObjectStreamObject* self, double value, MethodEnv* env);
    static void writeMultiByte(ObjectStreamObject* self, String* value, String* charSet, MethodEnv* env);
    // Writes a 16-bit byte count before the text, so readUTF can find its end.
    static void writeUTF(ObjectStreamObject* self, String* value, MethodEnv* env);
    // Writes no count, so a reader must learn the length for readUTFBytes some other way.
    static void writeUTFBytes(ObjectStreamObject* self, String* value, MethodEnv* env);
    static void writeObject(ObjectStreamObject* self, Atom object, MethodEnv* env);
    static uint32_t getOutputObjectEncoding(ObjectStreamObject* self, MethodEnv* env);
    static void setOutputObjectEncoding(ObjectStreamObject* self, uint32_t version, MethodEnv* env);
    static String* getOutputEndian(ObjectStreamObject* self, MethodEnv* env);
    // Affects later multi-byte numbers, including the writeUTF length, but not bytes already
    // written.
    static void setOutputEndian(ObjectStreamObject* self, String* type, MethodEnv* env);

    // ---- DynamicPropertyOutput ---------------------------------------------------------

    // Nothing outside its call; TypeError 2007 naming "name" for null.
    static void writeDynamicProperty(ObjectStreamObject* self, String* name, Atom value, MethodEnv* env);
};

} // namespace razuvez
