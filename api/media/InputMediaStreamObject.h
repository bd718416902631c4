#pragma once

// The native part of a script InputMediaStream: the bytes of a picked or
// captured picture, read as its reader's loader makes them readable. The
// stream has no reader until the player binds it to a media source; its
// byte order and object encoding are kept here and copied to the reader.

#include <cstdint>
#include <memory>

#include "api/events/EventDispatcherObject.h"
#include "vm/builtins/bytes/DataIOBase.h"

namespace razuvez {
class ByteArrayObject;
class ClassClosure;
class MethodEnv;
}

namespace coreplayer {
class MediaBufferSource;
}

namespace coreplayer::api {

class InputMediaStreamReader;

class InputMediaStreamObject final : public EventDispatcherObject {
public:
    static constexpr int32_t kErrNoStream = 2029;  // IOError

    InputMediaStreamObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate);
    ~InputMediaStreamObject() override;

    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);

    // The player's side of a pick: the stream reads the source from now on.
    void attach(std::unique_ptr<MediaBufferSource> source);
    InputMediaStreamReader* reader() const { return m_reader; }
    // A reader that failed lets go of the stream.
    void forgetReader(InputMediaStreamReader* reader);

    // ---- Natives ----------------------------------------------------------------------
    static void open(InputMediaStreamObject* self, razuvez::MethodEnv* env);
    static void close(InputMediaStreamObject* self, razuvez::MethodEnv* env);
    static uint32_t bytesAvailable(InputMediaStreamObject* self, razuvez::MethodEnv* env);
    static void readBytes(InputMediaStreamObject* self, razuvez::ByteArrayObject* bytes, uint32_t offset,
                          uint32_t length, razuvez::MethodEnv* env);
    static bool readBoolean(InputMediaStreamObject* self, razuvez::MethodEnv* env);
    static int32_t readByte(InputMediaStreamObject* self, razuvez::MethodEnv* env);
    static uint32_t readUnsignedByte(InputMediaStreamObject* self, razuvez::MethodEnv* env);
    static int32_t readShort(InputMediaStreamObject* self, razuvez::MethodEnv* env);
    static uint32_t readUnsignedShort(InputMediaStreamObject* self, razuvez::MethodEnv* env);
    static int32_t readInt(InputMediaStreamObject* self, razuvez::MethodEnv* env);
    static uint32_t readUnsignedInt(InputMediaStreamObject* self, razuvez::MethodEnv* env);
    static double readFloat(InputMediaStreamObject* self, razuvez::MethodEnv* env);
    static double readDouble(InputMediaStreamObject* self, razuvez::MethodEnv* env);
    static razuvez::String* readMultiByte(InputMediaStreamObject* self, uint32_t length, razuvez::String* charSet,
                                          razuvez::MethodEnv* env);
    static razuvez::String* readUTF(InputMediaStreamObject* self, razuvez::MethodEnv* env);
    static razuvez::String* readUTFBytes(InputMediaStreamObject* self, uint32_t length, razuvez::MethodEnv* env);
    static razuvez::Atom readObject(InputMediaStreamObject* self, razuvez::MethodEnv* env);
    static uint32_t objectEncodingGet(InputMediaStreamObject* self, razuvez::MethodEnv* env);
    static void objectEncodingSet(InputMediaStreamObject* self, uint32_t encoding, razuvez::MethodEnv* env);
    static razuvez::String* endianGet(InputMediaStreamObject* self, razuvez::MethodEnv* env);
    static void endianSet(InputMediaStreamObject* self, razuvez::String* type, razuvez::MethodEnv* env);

private:
    // The stream's own byte order and encoding, checked as every stream's.
    class Settings final : public razuvez::DataIOBase {
    public:
        explicit Settings(razuvez::Toplevel* toplevel) : m_toplevel(toplevel) {}
        razuvez::Toplevel* streamToplevel() const override { return m_toplevel; }

    private:
        razuvez::Toplevel* m_toplevel;
    };

    // IOError 2029 without a reader or before its bytes exist.
    InputMediaStreamReader& checkOpen();
    void copySettings();

    Settings m_settings;
    InputMediaStreamReader* m_reader = nullptr;
};

} // namespace coreplayer::api
