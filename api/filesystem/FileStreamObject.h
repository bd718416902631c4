#pragma once

// The native part of a script FileStream: the engine of the stream it
// opened last, the byte order and object encoding its engine reads and
// writes with, and the read-ahead limit kept for asynchronous reading. Every
// read checks for a readable stream and every write for a writable one
// before it looks at its arguments (IOError 2029).

#include <cstdint>

#include "api/events/EventDispatcherObject.h"
#include "vm/builtins/bytes/DataIOBase.h"

namespace razuvez {
class ByteArrayObject;
class ClassClosure;
class MethodEnv;
class String;
} // namespace razuvez

namespace coreplayer::api {

class FileReferenceObject;
class FileStreamEngine;

class FileStreamObject final : public EventDispatcherObject {
public:
    static constexpr int32_t kErrNoStream = 2029;
    static constexpr uint64_t kUnlimitedReadAhead = ~uint64_t(0);

    FileStreamObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate);
    // An engine still attached is closed; what it could not write is logged,
    // as no script is there to hear it.
    ~FileStreamObject() override;

    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);

    // Null before the first open and once the engine was detached.
    FileStreamEngine* engine() const { return m_engine; }
    // What the engine calls when it lets go.
    void forgetEngine() { m_engine = nullptr; }

    void listenerAdded(razuvez::String* type) override;
    void listenerRemoved(razuvez::String* type) override;

    // ---- Natives ----------------------------------------------------------------------

    // "read" (or null), "write", "update" or "append"; the mode is compared
    // with FileMode's constants.
    static void open(FileStreamObject* self, FileReferenceObject* file, razuvez::String* mode, razuvez::MethodEnv* env);
    // The same checks; the file opens on the stream's worker, which reports
    // by events.
    static void openAsync(FileStreamObject* self, FileReferenceObject* file, razuvez::String* mode,
                          razuvez::MethodEnv* env);
    static void close(FileStreamObject* self, razuvez::MethodEnv* env);
    static double position(FileStreamObject* self, razuvez::MethodEnv* env);
    static void setPosition(FileStreamObject* self, double value, razuvez::MethodEnv* env);
    static double readAhead(FileStreamObject* self, razuvez::MethodEnv* env);
    static void setReadAhead(FileStreamObject* self, double value, razuvez::MethodEnv* env);
    static uint32_t bytesAvailable(FileStreamObject* self, razuvez::MethodEnv* env);
    static void truncate(FileStreamObject* self, razuvez::MethodEnv* env);
    static razuvez::String* endianGet(FileStreamObject* self, razuvez::MethodEnv* env);
    static void endianSet(FileStreamObject* self, razuvez::String* type, razuvez::MethodEnv* env);
    static uint32_t objectEncodingGet(FileStreamObject* self, razuvez::MethodEnv* env);
    static void objectEncodingSet(FileStreamObject* self, uint32_t encoding, razuvez::MethodEnv* env);

    static void readBytes(FileStreamObject* self, razuvez::ByteArrayObject* bytes, uint32_t offset, uint32_t length,
                          razuvez::MethodEnv* env);
    static bool readBoolean(FileStreamObject* self, razuvez::MethodEnv* env);
    static int32_t readByte(FileStreamObject* self, razuvez::MethodEnv* env);
    static uint32_t readUnsignedByte(FileStreamObject* self, razuvez::MethodEnv* env);
    static int32_t readShort(FileStreamObject* self, razuvez::MethodEnv* env);
    static uint32_t readUnsignedShort(FileStreamObject* self, razuvez::MethodEnv* env);
    static int32_t readInt(FileStreamObject* self, razuvez::MethodEnv* env);
    static uint32_t readUnsignedInt(FileStreamObject* self, razuvez::MethodEnv* env);
    static double readFloat(FileStreamObject* self, razuvez::MethodEnv* env);
    static double readDouble(FileStreamObject* self, razuvez::MethodEnv* env);
    static razuvez::String* readMultiByte(FileStreamObject* self, uint32_t length, razuvez::String* charSet,
                                          razuvez::MethodEnv* env);
    static razuvez::String* readUTF(FileStreamObject* self, razuvez::MethodEnv* env);
    static razuvez::String* readUTFBytes(FileStreamObject* self, uint32_t length, razuvez::MethodEnv* env);
    static razuvez::Atom readObject(FileStreamObject* self, razuvez::MethodEnv* env);

    static void writeBytes(FileStreamObject* self, razuvez::ByteArrayObject* bytes, uint32_t offset, uint32_t length,
                           razuvez::MethodEnv* env);
    static void writeBoolean(FileStreamObject* self, bool value, razuvez::MethodEnv* env);
    static void writeByte(FileStreamObject* self, int32_t value, razuvez::MethodEnv* env);
    static void writeShort(FileStreamObject* self, int32_t value, razuvez::MethodEnv* env);
    static void writeInt(FileStreamObject* self, int32_t value, razuvez::MethodEnv* env);
    static void writeUnsignedInt(FileStreamObject* self, uint32_t value, razuvez::MethodEnv* env);
    static void writeFloat(FileStreamObject* self, double value, razuvez::MethodEnv* env);
    static void writeDouble(FileStreamObject* self, double value, razuvez::MethodEnv* env);
    static void writeMultiByte(FileStreamObject* self, razuvez::String* value, razuvez::String* charSet,
                               razuvez::MethodEnv* env);
    static void writeUTF(FileStreamObject* self, razuvez::String* value, razuvez::MethodEnv* env);
    static void writeUTFBytes(FileStreamObject* self, razuvez::String* value, razuvez::MethodEnv* env);
    static void writeObject(FileStreamObject* self, razuvez::Atom value, razuvez::MethodEnv* env);

private:
    // The engine of an open stream whose flags have the bits, else IOError 2029.
    FileStreamEngine& requireStream(uint32_t flags);
    FileStreamEngine& readable();
    FileStreamEngine& writable();
    // The open flags of the mode; ArgumentError 2004 for another text.
    uint32_t flagsOfMode(razuvez::String* mode, razuvez::MethodEnv* env) const;
    // The previous engine goes without a word.
    void releaseEngine();
    // Whether the File asks for the mark against backups, read before the
    // checks of an open.
    static bool backupMarkAsked(FileReferenceObject* file, razuvez::MethodEnv* env);
    // The checks both opens make; the flags of the mode.
    uint32_t checkOpen(FileReferenceObject* file, razuvez::String* mode, razuvez::MethodEnv* env);
    // A count of bytes from a script Number: 2006 for negative or NaN,
    // all ones from 2^64 up.
    uint64_t byteCount(double value) const;

    FileStreamEngine* m_engine = nullptr;
    razuvez::DataIOBase::Endian m_endian = razuvez::DataIOBase::Endian::Big;
    uint8_t m_objectEncoding = razuvez::DataIOBase::kAmf3;
    uint64_t m_readAhead = kUnlimitedReadAhead;
};

} // namespace coreplayer::api
