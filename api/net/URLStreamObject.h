#pragma once

// The native part of a script URLStream: the reader the script reads the
// load's bytes from, the consumer of the current load, the counts and the
// pending completion, and the events a load sends ("open", "progress",
// "httpStatus", "complete", "ioError", "securityError"). A load refused at
// once raises and leaves the object idle; a second load drops the first
// without any event for it.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "api/events/EventDispatcherObject.h"
#include "api/net/URLRequestDefaultsState.h"
#include "api/net/URLStreamBuffer.h"
#include "api/net/URLStreamLoadRequest.h"
#include "player/net/loader/URLStream.h"

namespace razuvez {
class ByteArrayObject;
class ClassClosure;
class MethodEnv;
}

namespace coreplayer::api {

class URLRequestObject;
class URLStreamConsumer;

class URLStreamObject final : public EventDispatcherObject {
public:
    static constexpr int32_t kErrNoStream = 2029;     // IOError
    static constexpr int32_t kErrStream = 2032;       // IOErrorEvent
    static constexpr int32_t kErrSendHeaders = 2170;  // SecurityErrorEvent
    static constexpr int32_t kErrLoadData = 2048;     // SecurityErrorEvent
    static constexpr int32_t kErrNoSandbox = 2000;    // SecurityError

    URLStreamObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate);
    ~URLStreamObject() override;

    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    // The load's steps; raises what the script sees at once. findLogin
    // answers the stored login of a URL (may be empty).
    void load(const URLStreamLoadRequest& request,
              const std::function<bool(const UrlResolution&, URLStreamLogin&)>& findLogin);
    // Drops the consumer, the reader and the request: idle again.
    void closeTransfer();

    URLStreamConsumer* consumer() const { return m_consumer; }
    URLStreamBuffer* buffer() const { return m_buffer.get(); }
    uint64_t bytesLoaded() const { return m_bytesLoaded; }
    uint64_t bytesTotal() const { return m_bytesTotal; }
    bool completePending() const { return m_completePending; }

    // ---- What the consumer tells, on the player's thread -----------------------------

    void dispatchOpen();
    void onTotalLength(int32_t total);
    // False when the reader refused the bytes (past its cap).
    bool onData(const uint8_t* bytes, int32_t length);
    void dispatchComplete();
    void dispatchIoError();
    void dispatchHttpStatus();
    // "httpResponseStatus" with the response's headers, sent by the
    // dispatcher's script half.
    void dispatchResponseStatus();
    void dispatchSecurityError(int32_t errorId, const char* requesterUrl, const char* targetUrl);
    void hold() { if (m_buffer) m_buffer->setHeld(true); }
    void releaseHold();
    // The consumer goes: nothing of it is used again.
    void forgetConsumer(URLStreamConsumer* consumer);

    // ---- Natives ----------------------------------------------------------------------

    // The request's state as a load sends it, with the logins stored for its
    // URL; its final URL is recorded in the request for useRedirectedURL.
    // TypeError 2007 for a null request, SecurityError 2000 outside any
    // sandbox, the request's own refusals, then the access rule's.
    static void loadRequest(URLStreamObject* self, URLRequestObject* request, razuvez::MethodEnv* env);

    static void readBytes(URLStreamObject* self, razuvez::ByteArrayObject* bytes, uint32_t offset, uint32_t length,
                          razuvez::MethodEnv* env);
    static bool readBoolean(URLStreamObject* self, razuvez::MethodEnv* env);
    static int32_t readByte(URLStreamObject* self, razuvez::MethodEnv* env);
    static uint32_t readUnsignedByte(URLStreamObject* self, razuvez::MethodEnv* env);
    static int32_t readShort(URLStreamObject* self, razuvez::MethodEnv* env);
    static uint32_t readUnsignedShort(URLStreamObject* self, razuvez::MethodEnv* env);
    static int32_t readInt(URLStreamObject* self, razuvez::MethodEnv* env);
    static uint32_t readUnsignedInt(URLStreamObject* self, razuvez::MethodEnv* env);
    static double readFloat(URLStreamObject* self, razuvez::MethodEnv* env);
    static double readDouble(URLStreamObject* self, razuvez::MethodEnv* env);
    static razuvez::String* readMultiByte(URLStreamObject* self, uint32_t length, razuvez::String* charSet,
                                          razuvez::MethodEnv* env);
    static razuvez::String* readUTF(URLStreamObject* self, razuvez::MethodEnv* env);
    static razuvez::String* readUTFBytes(URLStreamObject* self, uint32_t length, razuvez::MethodEnv* env);
    static razuvez::Atom readObject(URLStreamObject* self, razuvez::MethodEnv* env);
    static void close(URLStreamObject* self, razuvez::MethodEnv* env);
    static bool connected(URLStreamObject* self, razuvez::MethodEnv* env);
    static uint32_t bytesAvailable(URLStreamObject* self, razuvez::MethodEnv* env);
    static uint32_t objectEncodingGet(URLStreamObject* self, razuvez::MethodEnv* env);
    static void objectEncodingSet(URLStreamObject* self, uint32_t encoding, razuvez::MethodEnv* env);
    static razuvez::String* endianGet(URLStreamObject* self, razuvez::MethodEnv* env);
    static void endianSet(URLStreamObject* self, razuvez::String* type, razuvez::MethodEnv* env);
    static bool diskCacheEnabled(URLStreamObject* self, razuvez::MethodEnv* env);
    static double position(URLStreamObject* self, razuvez::MethodEnv* env);
    static void setPosition(URLStreamObject* self, double position, razuvez::MethodEnv* env);
    static double length(URLStreamObject* self, razuvez::MethodEnv* env);
    static void stop(URLStreamObject* self, razuvez::MethodEnv* env);

private:
    // The reader, or IOError 2029 without one.
    URLStreamBuffer& reader();
    void dispatchProgress();
    razuvez::String* intern(const char* text) const;
    razuvez::String* text(const std::string& value) const;
    void releaseConsumer();
    void endRead();

    std::unique_ptr<URLStreamBuffer> m_buffer;
    // Readers a load replaced while a readObject was still reading them.
    std::vector<std::unique_ptr<URLStreamBuffer>> m_retiredBuffers;
    // The URL a load resolved, a member so that a refusal raised meanwhile
    // leaves nothing behind.
    UrlResolution m_loadUrl;
    // What the script load native hands on, members for the same reason.
    URLStreamLoadRequest m_loadRequest;
    URLRequestDefaultsState::LoginFinder m_loadLogins;
    URLRequestObject* m_request = nullptr;
    int32_t m_readDepth = 0;
    URLStreamConsumer* m_consumer = nullptr;
    razuvez::DataIOBase::Endian m_endian = razuvez::DataIOBase::Endian::Big;
    uint8_t m_objectEncoding = razuvez::DataIOBase::kAmf3;
    uint64_t m_bytesLoaded = 0;
    uint64_t m_bytesTotal = 0;
    bool m_completePending = false;
    bool m_diskCacheEnabled = false;
    bool m_completeSuppressed = false;
};

} // namespace coreplayer::api
