/*
 * Gives script typed reads over a media source while a separate reader loads the bytes on its own
 * thread. attach binds a reader, open starts its loading, and each read passes through checkOpen
 * before it reaches the reader. Byte order and object encoding live in this object, so they can be
 * set before a reader exists and carry over to the next one. The reader is a task that may outlive
 * the stream, so the two part by detach or forgetReader, never by deletion here.
 */
#include "api/media/InputMediaStreamObject.h"

#include <utility>

#include "api/library/ApiScriptSupport.h"
#include "api/media/InputMediaStreamReader.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/media/picked/MediaBufferSource.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/builtins/bytes/ByteArrayObject.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/exec/DispatchTable.h"

namespace coreplayer::api {

InputMediaStreamObject::InputMediaStreamObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate)
    : EventDispatcherObject(dispatchTable, delegate), m_settings(toplevel())
{
}

// The reader is detached, not deleted, as its loader thread may still be running. Detaching clears
// its pointer to this object and asks the loader to stop.
InputMediaStreamObject::~InputMediaStreamObject()
{
    if (InputMediaStreamReader* reader = std::exchange(m_reader, nullptr))
        reader->detach();
}

razuvez::VmObject* InputMediaStreamObject::createInstance(razuvez::ClassClosure* classObject)
{
    return newNative<InputMediaStreamObject>(classObject);
}

void InputMediaStreamObject::attach(std::unique_ptr<MediaBufferSource> source)
{
    // The old reader is cut off first, so its later deliveries raise no events on a stream that
    // now reads another source.
    if (InputMediaStreamReader* previous = std::exchange(m_reader, nullptr))
        previous->detach();
    m_reader = new InputMediaStreamReader(PlayerToplevel::from(toplevel())->playerCore()->player(), this, std::move(source));
    // A new reader knows nothing of the values script has already set.
    copySettings();
}

void InputMediaStreamObject::forgetReader(InputMediaStreamReader* reader)
{
    // Only the current reader can clear the pointer; a call from one already replaced leaves its
    // successor bound.
    if (m_reader == reader)
        m_reader = nullptr;
}

void InputMediaStreamObject::copySettings()
{
    if (!m_reader)
        return;
    m_reader->setEndian(m_settings.endian());
    m_reader->setObjectEncoding(m_settings.objectEncoding());
}

InputMediaStreamReader& InputMediaStreamObject::checkOpen()
{
    // Asks whether the source has its bytes, not whether the stream is open: close() doesn't enter
    // into it, so it alone doesn't bring on this error.
    if (!m_reader || !m_reader->sourceLoaded())
        toplevel()->throwIOError(kErrNoStream);
    // Relies on throwIOError not returning, since m_reader may be null in that case.
    return *m_reader;
}

// ---- Natives -----------------------------------------------------------------------------

void InputMediaStreamObject::open(InputMediaStreamObject* self, razuvez::MethodEnv*)
{
    // Without a reader, never bound or dropped after a failure, open and close pass silently; only
    // the reads raise an error.
    if (!self->m_reader)
        return;
    self->copySettings();
    self->m_reader->open();
}

void InputMediaStreamObject::close(InputMediaStreamObject* self, razuvez::MethodEnv*)
{
    if (self->m_reader)
        self->m_reader->close();
}

uint32_t InputMediaStreamObject::bytesAvailable(InputMediaStreamObject* self, razuvez::MethodEnv*)
{
    // Counts bytes loaded and not yet read, not the size of the source: with 100 loaded and 30
    // read it gives 70, even if more are still to come.
    return self->checkOpen().available();
}

void InputMediaStreamObject::readBytes(InputMediaStreamObject* self, razuvez::ByteArrayObject* bytes,
                                       uint32_t offset, uint32_t length, razuvez::MethodEnv* env)
{
    // The stream is checked before the argument, so a stream without data raises 2029 even when
    // bytes is null.
    InputMediaStreamReader& input = self->checkOpen();
    requireArgument(bytes, "bytes", env);
    // A length of 0 means whatever is available now: with 70 bytes waiting, it asks for 70.
    input.readBytes(bytes->byteArray(), offset, length == 0 ? input.available() : length);
}

bool InputMediaStreamObject::readBoolean(InputMediaStreamObject* self, razuvez::MethodEnv*)
{
    return self->checkOpen().readBoolean();
}

int32_t InputMediaStreamObject::readByte(InputMediaStreamObject* self, razuvez::MethodEnv*)
{
    // The cast carries the sign: the byte 0xFF gives -1 here and 255 from readUnsignedByte.
    return int8_t(self->checkOpen().readU8());
}

uint32_t InputMediaStreamObject::readUnsignedByte(InputMediaStreamObject* self, razuvez::MethodEnv*)
{
    return self->checkOpen().readU8();
}

int32_t InputMediaStreamObject::readShort(InputMediaStreamObject* self, razuvez::MethodEnv*)
{
    // Narrowed to 16 bits before widening, so 0xFFFE gives -2, where readUnsignedShort gives
    // 65534.
    return int16_t(self->checkOpen().readU16());
}

uint32_t InputMediaStreamObject::readUnsignedShort(InputMediaStreamObject* self, razuvez::MethodEnv*)
{
    return self->checkOpen().readU16();
}

int32_t InputMediaStreamObject::readInt(InputMediaStreamObject* self, razuvez::MethodEnv*)
{
    // The same 32 bits as readUnsignedInt, read as signed: 0xFFFFFFFF gives -1.
    return int32_t(self->checkOpen().readU32());
}

uint32_t InputMediaStreamObject::readUnsignedInt(InputMediaStreamObject* self, razuvez::MethodEnv*)
{
    return self->checkOpen().readU32();
}

double InputMediaStreamObject::readFloat(InputMediaStreamObject* self, razuvez::MethodEnv*)
{
    return self->checkOpen().readFloat();
}

double InputMediaStreamObject::readDouble(InputMediaStreamObject* self, razuvez::MethodEnv*)
{
    return self->checkOpen().readDouble();
}

razuvez::String* InputMediaStreamObject::readMultiByte(InputMediaStreamObject* self, uint32_t length,
                                                       razuvez::String* charSet, razuvez::MethodEnv* env)
{
    // As in readBytes, a stream without data is reported ahead of a null charSet.
    InputMediaStreamReader& input = self->checkOpen();
    requireArgument(charSet, "charSet", env);
    return input.readMultiByte(length, charSet);
}

razuvez::String* InputMediaStreamObject::readUTF(InputMediaStreamObject* self, razuvez::MethodEnv*)
{
    return self->checkOpen().readUTF();
}

razuvez::String* InputMediaStreamObject::readUTFBytes(InputMediaStreamObject* self, uint32_t length,
                                                      razuvez::MethodEnv*)
{
    return self->checkOpen().readUTFBytes(length);
}

razuvez::Atom InputMediaStreamObject::readObject(InputMediaStreamObject* self, razuvez::MethodEnv*)
{
    return self->checkOpen().readObject();
}

uint32_t InputMediaStreamObject::objectEncodingGet(InputMediaStreamObject* self, razuvez::MethodEnv*)
{
    // Answered from the stream's own settings, so it works without a reader and before loading.
    return self->m_settings.objectEncoding();
}

void InputMediaStreamObject::objectEncodingSet(InputMediaStreamObject* self, uint32_t encoding, razuvez::MethodEnv*)
{
    self->m_settings.setObjectEncodingChecked(encoding);
    // Passes the new value to a bound reader at once; without one it waits in the settings until
    // attach.
    self->copySettings();
}

razuvez::String* InputMediaStreamObject::endianGet(InputMediaStreamObject* self, razuvez::MethodEnv*)
{
    return self->m_settings.endianName();
}

void InputMediaStreamObject::endianSet(InputMediaStreamObject* self, razuvez::String* type, razuvez::MethodEnv*)
{
    self->m_settings.setEndianByName(type);
    // Holds for the reads that follow: the bytes 01 02 give readUnsignedShort 258 in big-endian
    // order and 513 in little-endian.
    self->copySettings();
}

} // namespace coreplayer::api
