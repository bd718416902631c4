#pragma once

// The native part of a script Socket: the current connection's core, the
// host and the caller of the last connect, the byte order and object
// encoding the next core takes, and what the script half keeps (its
// time-out, the timer of the connect and the event the time-out sends).
// Its events are "connect", "socketData", "outputProgress" (content of
// version 13 and later), "close", "ioError" 2031 and, for a host the
// administrator's list leaves out, "securityError" 2048.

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
class SecurityContext;
}

namespace coreplayer::api {

class SocketCore;

class SocketObject : public EventDispatcherObject {
public:
    static constexpr int32_t kErrInvalidSocket = 2002;
    static constexpr int32_t kErrBadPort = 2003;
    static constexpr int32_t kErrLocalWithFile = 2010;
    static constexpr int32_t kErrSocket = 2031;
    static constexpr int32_t kErrLoadData = 2048;
    static constexpr int32_t kErrNetworkingNone = 2146;
    static constexpr int32_t kErrApplicationOnly = 3205;
    static constexpr uint32_t kDefaultTimeoutMs = 20000;
    static constexpr uint32_t kMinTimeoutMs = 250;
    // Unread input past this closes the connection with "ioError".
    static constexpr uint64_t kDefaultInputCapBytes = uint64_t(64) << 20;

    SocketObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate);
    ~SocketObject() override;

    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    // A new core (closing the one before) and its connect, as the connect
    // native and a retried secure attempt start them.
    virtual void connectToHost(const char* host, int32_t port, bool retry);
    // Takes a connection the server socket accepted: connected at once.
    void adoptAccepted(int acceptedFd);

    // ---- What the core tells, on the player thread ----------------------------------------

    void onConnect();
    void onSocketData(uint32_t count);
    void onOutputProgress(uint32_t bytesPending, uint32_t bytesTotal);
    void onClose();
    void onIOError();
    // The administrator's host list left the host out.
    void onHostRefused(const char* movieUrl, const char* displayUrl);
    // The core lets go of the socket, its failure mark kept.
    void detachCore(SocketCore* core, bool failureRecorded);

    SocketCore* core() const { return m_core.get(); }
    const SecurityContext* securityContext() const { return m_securityContext; }
    uint64_t inputCapBytes() const { return m_inputCapBytes; }
    void setInputCapBytes(uint64_t bytes) { m_inputCapBytes = bytes; }

    // ---- The script half's state ------------------------------------------------------------

    uint32_t timeoutMs() const { return m_timeoutMs; }
    void setTimeoutMs(uint32_t milliseconds) { m_timeoutMs = milliseconds; }
    razuvez::VmObject* timeoutTimer() const { return m_timeoutTimer; }
    void setTimeoutTimer(razuvez::VmObject* timer);
    razuvez::VmObject* timeoutEvent() const { return m_timeoutEvent; }
    void setTimeoutEvent(razuvez::VmObject* event);

    // ---- Natives ------------------------------------------------------------------------------

    static void internalConnect(SocketObject* self, razuvez::String* host, int32_t port, razuvez::MethodEnv* env);
    static void internalClose(SocketObject* self, razuvez::MethodEnv* env);
    static void internalOnError(SocketObject* self, razuvez::MethodEnv* env);
    static bool didFailureOccur(SocketObject* self, razuvez::MethodEnv* env);
    static bool wasCalledByAppContent(SocketObject* self, razuvez::String* version, razuvez::MethodEnv* env);
    static razuvez::String* internalGetSecurityErrorMessage(SocketObject* self, razuvez::String* host, int32_t port,
                                                            razuvez::MethodEnv* env);
    static bool connected(SocketObject* self, razuvez::MethodEnv* env);
    static uint32_t bytesAvailable(SocketObject* self, razuvez::MethodEnv* env);
    static uint32_t bytesPending(SocketObject* self, razuvez::MethodEnv* env);
    static void flush(SocketObject* self, razuvez::MethodEnv* env);
    static razuvez::String* localAddress(SocketObject* self, razuvez::MethodEnv* env);
    static int32_t localPort(SocketObject* self, razuvez::MethodEnv* env);
    static razuvez::String* remoteAddress(SocketObject* self, razuvez::MethodEnv* env);
    static int32_t remotePort(SocketObject* self, razuvez::MethodEnv* env);

    static void readBytes(SocketObject* self, razuvez::ByteArrayObject* bytes, uint32_t offset, uint32_t length,
                          razuvez::MethodEnv* env);
    static bool readBoolean(SocketObject* self, razuvez::MethodEnv* env);
    static int32_t readByte(SocketObject* self, razuvez::MethodEnv* env);
    static uint32_t readUnsignedByte(SocketObject* self, razuvez::MethodEnv* env);
    static int32_t readShort(SocketObject* self, razuvez::MethodEnv* env);
    static uint32_t readUnsignedShort(SocketObject* self, razuvez::MethodEnv* env);
    static int32_t readInt(SocketObject* self, razuvez::MethodEnv* env);
    static uint32_t readUnsignedInt(SocketObject* self, razuvez::MethodEnv* env);
    static double readFloat(SocketObject* self, razuvez::MethodEnv* env);
    static double readDouble(SocketObject* self, razuvez::MethodEnv* env);
    static razuvez::String* readMultiByte(SocketObject* self, uint32_t length, razuvez::String* charSet,
                                          razuvez::MethodEnv* env);
    static razuvez::String* readUTF(SocketObject* self, razuvez::MethodEnv* env);
    static razuvez::String* readUTFBytes(SocketObject* self, uint32_t length, razuvez::MethodEnv* env);
    static razuvez::Atom readObject(SocketObject* self, razuvez::MethodEnv* env);

    static void writeBytes(SocketObject* self, razuvez::ByteArrayObject* bytes, uint32_t offset, uint32_t length,
                           razuvez::MethodEnv* env);
    static void writeBoolean(SocketObject* self, bool value, razuvez::MethodEnv* env);
    static void writeByte(SocketObject* self, int32_t value, razuvez::MethodEnv* env);
    static void writeShort(SocketObject* self, int32_t value, razuvez::MethodEnv* env);
    static void writeInt(SocketObject* self, int32_t value, razuvez::MethodEnv* env);
    static void writeUnsignedInt(SocketObject* self, uint32_t value, razuvez::MethodEnv* env);
    static void writeFloat(SocketObject* self, double value, razuvez::MethodEnv* env);
    static void writeDouble(SocketObject* self, double value, razuvez::MethodEnv* env);
    static void writeMultiByte(SocketObject* self, razuvez::String* value, razuvez::String* charSet,
                               razuvez::MethodEnv* env);
    static void writeUTF(SocketObject* self, razuvez::String* value, razuvez::MethodEnv* env);
    static void writeUTFBytes(SocketObject* self, razuvez::String* value, razuvez::MethodEnv* env);
    static void writeObject(SocketObject* self, razuvez::Atom value, razuvez::MethodEnv* env);

    static uint32_t objectEncodingGet(SocketObject* self, razuvez::MethodEnv* env);
    static void objectEncodingSet(SocketObject* self, uint32_t encoding, razuvez::MethodEnv* env);
    static razuvez::String* endianGet(SocketObject* self, razuvez::MethodEnv* env);
    static void endianSet(SocketObject* self, razuvez::String* type, razuvez::MethodEnv* env);

protected:
    // A secure socket makes its own kind of core.
    virtual SocketCore* newCore(int acceptedFd);

private:
    // The core, or IOError 2002 without one.
    SocketCore& requireCore();
    void closeCore();
    void stopTimeoutTimer();
    // Only application and runtime content learns its addresses.
    void requireApplicationSandbox(razuvez::MethodEnv* env);
    razuvez::String* addressOf(razuvez::MethodEnv* env, bool local);
    int32_t portOf(razuvez::MethodEnv* env, bool local);
    razuvez::String* intern(const char* text) const;

    std::unique_ptr<SocketCore> m_core;
    int32_t m_objectCallDepth = 0;
    bool m_failureOccurred = false;
    razuvez::String* m_host = nullptr;
    const SecurityContext* m_securityContext = nullptr;
    razuvez::DataIOBase::Endian m_endian = razuvez::DataIOBase::Endian::Big;
    uint8_t m_objectEncoding = razuvez::DataIOBase::kAmf3;
    uint32_t m_timeoutMs = 0;
    razuvez::VmObject* m_timeoutTimer = nullptr;
    razuvez::VmObject* m_timeoutEvent = nullptr;
    uint64_t m_inputCapBytes = kDefaultInputCapBytes;
};

} // namespace coreplayer::api
