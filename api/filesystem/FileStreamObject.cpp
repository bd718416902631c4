#include "api/filesystem/FileStreamObject.h"

#include <cmath>

#include "api/ApiIndices.h"
#include "api/filesystem/AsyncFileStreamEngine.h"
#include "api/filesystem/FileReferenceObject.h"
#include "api/filesystem/SyncFileStreamEngine.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/builtins/bytes/ByteArrayObject.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/exec/DispatchTable.h"

namespace coreplayer::api {

namespace {

constexpr int32_t kErrInvalidParam = 2004;
constexpr int32_t kErrOutOfBounds = 2006;
constexpr int32_t kErrNullArgument = 2007;
constexpr int32_t kErrInvalidValue = 2008;
constexpr int32_t kErrInvalidCall = 2037;
constexpr double kTwoTo64 = 18446744073709551616.0;

using Engine = FileStreamEngine;

// The FileMode constants in the order a mode is compared with them.
constexpr struct {
    const char* constant;
    uint32_t flags;
} kModes[] = {
    {"READ", Engine::kRead},
    {"WRITE", Engine::kWrite | Engine::kCreate | Engine::kTruncate},
    {"UPDATE", Engine::kRead | Engine::kWrite | Engine::kCreate},
    {"APPEND", Engine::kWrite | Engine::kCreate | Engine::kAppend},
};

// The path's text lives only here, so that a raise after it leaves nothing behind.
bool openAt(SyncFileStreamEngine& engine, FileManager& files, razuvez::String* path, uint32_t flags, int32_t& error)
{
    const razuvez::StringUtf8View text(path);
    return engine.open(files, text.c_str(), flags, error);
}

CorePlayer* playerOf(razuvez::MethodEnv* env)
{
    return PlayerToplevel::from(env->toplevel())->playerCore()->player();
}

} // namespace

FileStreamObject::FileStreamObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate)
    : EventDispatcherObject(dispatchTable, delegate)
{
}

FileStreamObject::~FileStreamObject() { releaseEngine(); }

razuvez::VmObject* FileStreamObject::createInstance(razuvez::ClassClosure* classObject)
{
    razuvez::DispatchTable* table = classObject->instanceTable();
    const razuvez::Traits* traits = table->traits();
    return new (TVgc::GC::collectorOf(table), traits->totalSize() - traits->nativeSize())
        FileStreamObject(table, classObject->prototype());
}

void FileStreamObject::releaseEngine()
{
    if (FileStreamEngine* engine = m_engine)
        engine->release();
}

FileStreamEngine& FileStreamObject::requireStream(uint32_t flags)
{
    if (!m_engine || m_engine->isClosed() || (m_engine->openFlags() & flags) != flags)
        toplevel()->throwIOError(kErrNoStream);
    return *m_engine;
}

FileStreamEngine& FileStreamObject::readable() { return requireStream(Engine::kRead); }

FileStreamEngine& FileStreamObject::writable() { return requireStream(Engine::kWrite); }

uint32_t FileStreamObject::flagsOfMode(razuvez::String* mode, razuvez::MethodEnv* env) const
{
    if (!mode)
        return Engine::kRead;
    razuvez::VmCore* core = env->core();
    const razuvez::Atom modes = PlayerToplevel::from(toplevel())->apiClass(classes::zephyl_filesystem_FileMode)->toAtom();
    for (const auto& candidate : kModes) {
        const razuvez::Atom value = toplevel()->getPublicProperty(modes, core->internCString(candidate.constant));
        if (razuvez::isStringAtom(value) && mode->equals(razuvez::atomString(value)))
            return candidate.flags;
    }
    toplevel()->throwArgumentError(kErrInvalidParam);
}

uint64_t FileStreamObject::byteCount(double value) const
{
    if (!(value >= 0))
        toplevel()->throwArgumentError(kErrOutOfBounds);
    return value >= kTwoTo64 ? ~uint64_t(0) : uint64_t(std::floor(value));
}

// ---- Opening and closing ------------------------------------------------------------------

uint32_t FileStreamObject::checkOpen(FileReferenceObject* file, razuvez::String* mode, razuvez::MethodEnv* env)
{
    razuvez::Toplevel* top = env->toplevel();
    if (!file)
        top->throwTypeErrorName(kErrNullArgument, "file");
    if (!file->nativePath())
        top->throwIllegalOperationError(kErrInvalidCall);
    const uint32_t flags = flagsOfMode(mode, env);
    if (flags & Engine::kRead)
        file->checkRead(env);
    if (flags & Engine::kWrite)
        file->checkUpdate(env);
    return flags;
}

bool FileStreamObject::backupMarkAsked(FileReferenceObject* file, razuvez::MethodEnv* env)
{
    return file && file->nativePath() && FileReferenceObject::preventBackup(file, env);
}

void FileStreamObject::open(FileStreamObject* self, FileReferenceObject* file, razuvez::String* mode,
                            razuvez::MethodEnv* env)
{
    // A file the open creates gets the mark the File asked for.
    const bool preventBackup = backupMarkAsked(file, env);
    const uint32_t flags = self->checkOpen(file, mode, env);
    self->releaseEngine();
    FileManager& files = FileReferenceObject::filesOf(env);
    auto* engine = new SyncFileStreamEngine(playerOf(env), self);
    int32_t error = 0;
    if (!openAt(*engine, files, file->nativePath(), flags, error)) {
        engine->release();
        env->toplevel()->throwIOError(error);
    }
    engine->setEndian(self->m_endian);
    engine->setObjectEncoding(self->m_objectEncoding);
    self->m_engine = engine;
    if (preventBackup)
        FileReferenceObject::setPreventBackup(file, true, env);
}

void FileStreamObject::openAsync(FileStreamObject* self, FileReferenceObject* file, razuvez::String* mode,
                                 razuvez::MethodEnv* env)
{
    // The worker marks the file once it has opened it: marking it here
    // could come before the file exists, and a failure is the worker's to
    // report, as every failure of this open is.
    const bool preventBackup = backupMarkAsked(file, env);
    const uint32_t flags = self->checkOpen(file, mode, env);
    self->releaseEngine();
    const razuvez::StringUtf8View path(file->nativePath());
    auto* engine = new AsyncFileStreamEngine(playerOf(env), self, path.c_str(), flags, self->m_readAhead);
    engine->setEndian(self->m_endian);
    engine->setObjectEncoding(self->m_objectEncoding);
    if (preventBackup)
        engine->markAgainstBackup();
    self->m_engine = engine;
    engine->start();
}

void FileStreamObject::close(FileStreamObject* self, razuvez::MethodEnv*)
{
    if (self->m_engine)
        self->m_engine->close();
}

// ---- Position, settings and truncation -----------------------------------------------------

double FileStreamObject::position(FileStreamObject* self, razuvez::MethodEnv*)
{
    return double(self->requireStream(0).position());
}

// The value is checked before the stream.
void FileStreamObject::setPosition(FileStreamObject* self, double value, razuvez::MethodEnv*)
{
    const uint64_t position = self->byteCount(value);
    self->requireStream(0).setPosition(position);
}

double FileStreamObject::readAhead(FileStreamObject* self, razuvez::MethodEnv*)
{
    return self->m_readAhead == kUnlimitedReadAhead ? INFINITY : double(self->m_readAhead);
}

// Only asynchronous reading reads ahead: the open engine has no use for it.
void FileStreamObject::setReadAhead(FileStreamObject* self, double value, razuvez::MethodEnv*)
{
    self->m_readAhead = self->byteCount(value);
    if (self->m_engine)
        self->m_engine->setReadAhead(self->m_readAhead);
}

void FileStreamObject::listenerAdded(razuvez::String*)
{
    if (m_engine)
        m_engine->listenersChanged();
}

void FileStreamObject::listenerRemoved(razuvez::String*)
{
    if (m_engine)
        m_engine->listenersChanged();
}

uint32_t FileStreamObject::bytesAvailable(FileStreamObject* self, razuvez::MethodEnv*)
{
    return self->readable().bytesAvailable();
}

void FileStreamObject::truncate(FileStreamObject* self, razuvez::MethodEnv*) { self->writable().truncate(); }

razuvez::String* FileStreamObject::endianGet(FileStreamObject* self, razuvez::MethodEnv* env)
{
    return env->core()->internCString(self->m_endian == razuvez::DataIOBase::Endian::Big ? "bigEndian"
                                                                                          : "littleEndian");
}

void FileStreamObject::endianSet(FileStreamObject* self, razuvez::String* type, razuvez::MethodEnv* env)
{
    razuvez::Toplevel* top = env->toplevel();
    if (!type)
        top->throwTypeErrorName(kErrNullArgument, "endian");
    razuvez::VmCore* core = env->core();
    const razuvez::String* name = core->internStringObject(type);
    if (name == core->internCString("bigEndian"))
        self->m_endian = razuvez::DataIOBase::Endian::Big;
    else if (name == core->internCString("littleEndian"))
        self->m_endian = razuvez::DataIOBase::Endian::Little;
    else
        top->throwArgumentErrorCString(kErrInvalidValue, "type");
    if (self->m_engine)
        self->m_engine->setEndian(self->m_endian);
}

uint32_t FileStreamObject::objectEncodingGet(FileStreamObject* self, razuvez::MethodEnv*)
{
    return self->m_objectEncoding;
}

void FileStreamObject::objectEncodingSet(FileStreamObject* self, uint32_t encoding, razuvez::MethodEnv* env)
{
    if (encoding != razuvez::DataIOBase::kAmf0 && encoding != razuvez::DataIOBase::kAmf3)
        env->toplevel()->throwArgumentErrorCString(kErrInvalidValue, "objectEncoding");
    self->m_objectEncoding = uint8_t(encoding);
    if (self->m_engine)
        self->m_engine->setObjectEncoding(self->m_objectEncoding);
}

// ---- Reads --------------------------------------------------------------------------------

void FileStreamObject::readBytes(FileStreamObject* self, razuvez::ByteArrayObject* bytes, uint32_t offset,
                                 uint32_t length, razuvez::MethodEnv* env)
{
    FileStreamEngine& input = self->readable();
    if (!bytes)
        env->toplevel()->throwTypeErrorName(kErrNullArgument, "bytes");
    input.readBytes(bytes->byteArray(), offset, length == 0 ? input.bytesAvailable() : length);
}

bool FileStreamObject::readBoolean(FileStreamObject* self, razuvez::MethodEnv*)
{
    return self->readable().readBoolean();
}

int32_t FileStreamObject::readByte(FileStreamObject* self, razuvez::MethodEnv*)
{
    return int8_t(self->readable().readU8());
}

uint32_t FileStreamObject::readUnsignedByte(FileStreamObject* self, razuvez::MethodEnv*)
{
    return self->readable().readU8();
}

int32_t FileStreamObject::readShort(FileStreamObject* self, razuvez::MethodEnv*)
{
    return int16_t(self->readable().readU16());
}

uint32_t FileStreamObject::readUnsignedShort(FileStreamObject* self, razuvez::MethodEnv*)
{
    return self->readable().readU16();
}

int32_t FileStreamObject::readInt(FileStreamObject* self, razuvez::MethodEnv*)
{
    return int32_t(self->readable().readU32());
}

uint32_t FileStreamObject::readUnsignedInt(FileStreamObject* self, razuvez::MethodEnv*)
{
    return self->readable().readU32();
}

double FileStreamObject::readFloat(FileStreamObject* self, razuvez::MethodEnv*)
{
    return self->readable().readFloat();
}

double FileStreamObject::readDouble(FileStreamObject* self, razuvez::MethodEnv*)
{
    return self->readable().readDouble();
}

razuvez::String* FileStreamObject::readMultiByte(FileStreamObject* self, uint32_t length, razuvez::String* charSet,
                                                 razuvez::MethodEnv* env)
{
    FileStreamEngine& input = self->readable();
    if (!charSet)
        env->toplevel()->throwTypeErrorName(kErrNullArgument, "charSet");
    return input.readMultiByte(length, charSet);
}

razuvez::String* FileStreamObject::readUTF(FileStreamObject* self, razuvez::MethodEnv*)
{
    return self->readable().readUTF();
}

razuvez::String* FileStreamObject::readUTFBytes(FileStreamObject* self, uint32_t length, razuvez::MethodEnv*)
{
    return self->readable().readUTFBytes(length);
}

razuvez::Atom FileStreamObject::readObject(FileStreamObject* self, razuvez::MethodEnv*)
{
    return self->readable().readObject();
}

// ---- Writes -------------------------------------------------------------------------------

void FileStreamObject::writeBytes(FileStreamObject* self, razuvez::ByteArrayObject* bytes, uint32_t offset,
                                  uint32_t length, razuvez::MethodEnv* env)
{
    FileStreamEngine& output = self->writable();
    if (!bytes)
        env->toplevel()->throwTypeErrorName(kErrNullArgument, "bytes");
    output.writeBytes(bytes->byteArray(), offset, length);
}

void FileStreamObject::writeBoolean(FileStreamObject* self, bool value, razuvez::MethodEnv*)
{
    self->writable().writeBoolean(value);
}

void FileStreamObject::writeByte(FileStreamObject* self, int32_t value, razuvez::MethodEnv*)
{
    self->writable().writeU8(uint8_t(value));
}

void FileStreamObject::writeShort(FileStreamObject* self, int32_t value, razuvez::MethodEnv*)
{
    self->writable().writeU16(uint16_t(value));
}

void FileStreamObject::writeInt(FileStreamObject* self, int32_t value, razuvez::MethodEnv*)
{
    self->writable().writeU32(uint32_t(value));
}

void FileStreamObject::writeUnsignedInt(FileStreamObject* self, uint32_t value, razuvez::MethodEnv*)
{
    self->writable().writeU32(value);
}

void FileStreamObject::writeFloat(FileStreamObject* self, double value, razuvez::MethodEnv*)
{
    self->writable().writeFloat(float(value));
}

void FileStreamObject::writeDouble(FileStreamObject* self, double value, razuvez::MethodEnv*)
{
    self->writable().writeDouble(value);
}

void FileStreamObject::writeMultiByte(FileStreamObject* self, razuvez::String* value, razuvez::String* charSet,
                                      razuvez::MethodEnv* env)
{
    FileStreamEngine& output = self->writable();
    if (!value)
        env->toplevel()->throwTypeErrorName(kErrNullArgument, "value");
    if (!charSet)
        env->toplevel()->throwTypeErrorName(kErrNullArgument, "charSet");
    output.writeMultiByte(value, charSet);
}

void FileStreamObject::writeUTF(FileStreamObject* self, razuvez::String* value, razuvez::MethodEnv* env)
{
    FileStreamEngine& output = self->writable();
    if (!value)
        env->toplevel()->throwTypeErrorName(kErrNullArgument, "value");
    output.writeUTF(value);
}

void FileStreamObject::writeUTFBytes(FileStreamObject* self, razuvez::String* value, razuvez::MethodEnv* env)
{
    FileStreamEngine& output = self->writable();
    if (!value)
        env->toplevel()->throwTypeErrorName(kErrNullArgument, "value");
    output.writeUTFBytes(value);
}

void FileStreamObject::writeObject(FileStreamObject* self, razuvez::Atom value, razuvez::MethodEnv*)
{
    self->writable().writeObject(value);
}

} // namespace coreplayer::api
