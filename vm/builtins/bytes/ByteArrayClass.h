#pragma once

// The class object of ByteArray, the holder of the encoding new arrays take,
// and the natives of its instances: typed reads and writes at the position,
// text, the array's properties, compression and the atomic operations.

#include <cstdint>

#include "vm/builtins/ClassClosure.h"

namespace razuvez {

class ByteArrayObject;
class MethodEnv;
class String;

class ByteArrayClass final : public ClassClosure {
public:
    static ClassClosure* createClass(DispatchTable* classTable);
    explicit ByteArrayClass(DispatchTable* classTable);

    static VmObject* byteArrayInstanceFactory(ClassClosure* classObject);

    uint32_t defaultObjectEncoding() const { return m_defaultObjectEncoding; }

    // ---- Natives of the class --------------------------------------------------------

    static uint32_t getDefaultObjectEncoding(ByteArrayClass* self, MethodEnv* env);
    static void setDefaultObjectEncoding(ByteArrayClass* self, uint32_t version, MethodEnv* env);

    // ---- Natives of its instances ------------------------------------------------------

    static void readBytes(ByteArrayObject* self, ByteArrayObject* bytes, uint32_t offset, uint32_t length,
                          MethodEnv* env);
    static void writeBytes(ByteArrayObject* self, ByteArrayObject* bytes, uint32_t offset, uint32_t length,
                           MethodEnv* env);
    static void writeBoolean(ByteArrayObject* self, bool value, MethodEnv* env);
    static void writeByte(ByteArrayObject* self, int32_t value, MethodEnv* env);
    static void writeShort(ByteArrayObject* self, int32_t value, MethodEnv* env);
    static void writeInt(ByteArrayObject* self, int32_t value, MethodEnv* env);
    static void writeUnsignedInt(ByteArrayObject* self, uint32_t value, MethodEnv* env);
    static void writeFloat(ByteArrayObject* self, double value, MethodEnv* env);
    static void writeDouble(ByteArrayObject* self, double value, MethodEnv* env);
    static void writeMultiByte(ByteArrayObject* self, String* value, String* charSet, MethodEnv* env);
    static void writeUTF(ByteArrayObject* self, String* value, MethodEnv* env);
    static void writeUTFBytes(ByteArrayObject* self, String* value, MethodEnv* env);
    static bool readBoolean(ByteArrayObject* self, MethodEnv* env);
    static int32_t readByte(ByteArrayObject* self, MethodEnv* env);
    static uint32_t readUnsignedByte(ByteArrayObject* self, MethodEnv* env);
    static int32_t readShort(ByteArrayObject* self, MethodEnv* env);
    static uint32_t readUnsignedShort(ByteArrayObject* self, MethodEnv* env);
    static int32_t readInt(ByteArrayObject* self, MethodEnv* env);
    static uint32_t readUnsignedInt(ByteArrayObject* self, MethodEnv* env);
    static double readFloat(ByteArrayObject* self, MethodEnv* env);
    static double readDouble(ByteArrayObject* self, MethodEnv* env);
    static String* readMultiByte(ByteArrayObject* self, uint32_t length, String* charSet, MethodEnv* env);
    static String* readUTF(ByteArrayObject* self, MethodEnv* env);
    static String* readUTFBytes(ByteArrayObject* self, uint32_t length, MethodEnv* env);
    static uint32_t getLength(ByteArrayObject* self, MethodEnv* env);
    static void setLength(ByteArrayObject* self, uint32_t value, MethodEnv* env);
    static void writeObject(ByteArrayObject* self, Atom object, MethodEnv* env);
    static Atom readObject(ByteArrayObject* self, MethodEnv* env);
    static void compress(ByteArrayObject* self, String* algorithm, MethodEnv* env);
    static void uncompress(ByteArrayObject* self, String* algorithm, MethodEnv* env);
    static uint32_t getBytesAvailable(ByteArrayObject* self, MethodEnv* env);
    static uint32_t getPosition(ByteArrayObject* self, MethodEnv* env);
    static void setPosition(ByteArrayObject* self, uint32_t offset, MethodEnv* env);
    static uint32_t getObjectEncoding(ByteArrayObject* self, MethodEnv* env);
    // ArgumentError 2008 naming "objectEncoding" for anything but 0 and 3.
    static void setObjectEncoding(ByteArrayObject* self, uint32_t version, MethodEnv* env);
    static String* getEndian(ByteArrayObject* self, MethodEnv* env);
    // TypeError 2007 for null; ArgumentError 2008 naming "type" for any
    // spelling but "bigEndian" and "littleEndian".
    static void setEndian(ByteArrayObject* self, String* type, MethodEnv* env);
    static void clear(ByteArrayObject* self, MethodEnv* env);
    // Text after a byte-order mark of UTF-16 (either order) or UTF-8, else
    // the bytes as UTF-8.
    static String* toString(ByteArrayObject* self, MethodEnv* env);
    static bool getShareable(ByteArrayObject* self, MethodEnv* env);
    static void setShareable(ByteArrayObject* self, bool newValue, MethodEnv* env);
    // RangeError 1506 for an index that is unaligned or leaves no room for a word.
    static int32_t atomicCompareAndSwapIntAt(ByteArrayObject* self, int32_t byteIndex, int32_t expectedValue,
                                             int32_t newValue, MethodEnv* env);
    // Error 1506 for a length below the domain-memory minimum while domain
    // memory uses the array.
    static int32_t atomicCompareAndSwapLength(ByteArrayObject* self, int32_t expectedLength, int32_t newLength,
                                              MethodEnv* env);

private:
    uint32_t m_defaultObjectEncoding = 3;
};

} // namespace razuvez
