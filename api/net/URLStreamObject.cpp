#include "api/net/URLStreamObject.h"

#include <csetjmp>
#include <optional>

#include "api/events/EventRaising.h"
#include "api/library/ApiScriptSupport.h"
#include "api/net/RequestErrors.h"
#include "api/net/URLRequestDefaultsClass.h"
#include "api/net/URLRequestObject.h"
#include "api/net/URLStreamConsumer.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/net/HttpHeaders.h"
#include "player/net/security/SecurityContext.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/builtins/bytes/ByteArrayObject.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/PseudoFrame.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/TryFrame.h"
#include "vm/core/VmCore.h"
#include "vm/exec/DispatchTable.h"

namespace coreplayer::api {

namespace {

// The sampler puts listeners of network delivery under this frame.
constexpr const char* kDeliveryFrame = "[io]";

} // namespace

URLStreamObject::URLStreamObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate)
    : EventDispatcherObject(dispatchTable, delegate)
{
}

URLStreamObject::~URLStreamObject()
{
    releaseConsumer();
    TVgc::GC::clearRCSlot(&m_request);
}

bool URLStreamObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    EventDispatcherObject::gcTrace(gc, cursor);
    gc->markReference(m_request);
    return false;
}

razuvez::VmObject* URLStreamObject::createInstance(razuvez::ClassClosure* classObject)
{
    razuvez::DispatchTable* table = classObject->instanceTable();
    const razuvez::Traits* traits = table->traits();
    return new (TVgc::GC::collectorOf(table), traits->totalSize() - traits->nativeSize())
        URLStreamObject(table, classObject->prototype());
}

razuvez::String* URLStreamObject::intern(const char* value) const
{
    return toplevel()->core()->internCString(value);
}

razuvez::String* URLStreamObject::text(const std::string& value) const
{
    return toplevel()->core()->newStringFromUtf8CString(value.c_str());
}

// ---- Loading ------------------------------------------------------------------------------

void URLStreamObject::load(const URLStreamLoadRequest& request,
                           const std::function<bool(const UrlResolution&, URLStreamLogin&)>& findLogin)
{
    closeTransfer();
    PlayerToplevel* top = PlayerToplevel::from(toplevel());
    SecurityContext* context = top->currentSecurityContext();
    CorePlayer* player = top->playerCore()->player();
    player->resolveUrl(request.url.c_str(), context, m_loadUrl);
    const int32_t verdict =
        player->checkUrlAccess(m_loadUrl.url().text(), context, CorePlayer::kAccessData, request.isUploadPost());
    if (verdict != CorePlayer::kUrlAccessAllowed)
        top->throwSecurityError(verdict, "URLStream.load", context->rootUrlRecord().url().text(),
                                m_loadUrl.url().text());
    m_bytesLoaded = 0;
    m_bytesTotal = 0;
    m_completePending = false;
    m_consumer = URLStreamConsumer::open(*player, *this, context, securityContext(), m_loadUrl, request, findLogin);
    m_loadUrl.clear();
    if (!m_consumer)
        toplevel()->throwIOError(kErrNoStream);
    m_consumer->setStatusListener(hasListenersFor(intern("httpResponseStatus"), false));
    m_buffer = std::make_unique<URLStreamBuffer>(toplevel(), player->globals()->streamBufferCapBytes);
    m_buffer->setObjectEncoding(m_objectEncoding);
    m_buffer->setEndian(m_endian);
    m_consumer->queue();
}

void URLStreamObject::loadRequest(URLStreamObject* self, URLRequestObject* request, razuvez::MethodEnv* env)
{
    self->closeTransfer();
    requireArgument(request, "request", env);
    PlayerToplevel::from(env->toplevel())->currentSecurityContext();
    URLRequestState& state = request->stateForLoad(env);
    self->m_loadRequest = URLStreamLoadRequest();
    RequestErrors::raiseIf(env, RequestErrors::failure(env, URLStreamLoadRequest::fromState(state, self->m_loadRequest)));
    self->m_loadLogins = URLRequestDefaultsClass::of(env->toplevel())->state().loginFinder();
    self->load(self->m_loadRequest, self->m_loadLogins);
    self->m_loadRequest = URLStreamLoadRequest();
    self->m_loadLogins = nullptr;
    TVgc::GC::writeBarrierRC(self->gc(), self, &self->m_request, request);
}

void URLStreamObject::closeTransfer()
{
    releaseConsumer();
    if (m_buffer && m_readDepth > 0)
        m_retiredBuffers.push_back(std::move(m_buffer));
    m_buffer.reset();
    TVgc::GC::writeBarrierRC(gc(), this, &m_request, nullptr);
}

void URLStreamObject::releaseConsumer()
{
    if (URLStreamConsumer* consumer = m_consumer) {
        m_consumer = nullptr;
        consumer->release();
    }
}

void URLStreamObject::forgetConsumer(URLStreamConsumer* consumer)
{
    if (m_consumer == consumer)
        m_consumer = nullptr;
}

// ---- Events ------------------------------------------------------------------------------

void URLStreamObject::dispatchOpen()
{
    razuvez::PseudoFrame frame(toplevel()->core(), kDeliveryFrame);
    EventRaising::dispatchSimpleEvent(this, intern("open"), false, false);
}

void URLStreamObject::dispatchProgress()
{
    razuvez::PseudoFrame frame(toplevel()->core(), kDeliveryFrame);
    EventRaising::dispatchProgressEvent(this, intern("progress"), false, false, m_bytesLoaded, m_bytesTotal);
}

void URLStreamObject::onTotalLength(int32_t total)
{
    m_bytesTotal = total < 0 ? 0 : uint64_t(total);
    if (m_buffer && m_buffer->unread() > 0 && !m_buffer->held())
        dispatchProgress();
}

bool URLStreamObject::onData(const uint8_t* bytes, int32_t length)
{
    if (length <= 0 || !m_buffer)
        return true;
    if (!m_buffer->append(bytes, uint32_t(length)))
        return false;
    m_bytesLoaded += uint64_t(length);
    if (!m_buffer->held())
        dispatchProgress();
    return true;
}

void URLStreamObject::dispatchComplete()
{
    m_completePending = true;
    if ((m_buffer && m_buffer->held()) || m_completeSuppressed)
        return;
    dispatchHttpStatus();
    razuvez::PseudoFrame frame(toplevel()->core(), kDeliveryFrame);
    EventRaising::dispatchSimpleEvent(this, intern("complete"), false, false);
}

void URLStreamObject::dispatchIoError()
{
    dispatchHttpStatus();
    const std::string url = m_consumer ? m_consumer->requestUrlText() : std::string();
    razuvez::PseudoFrame frame(toplevel()->core(), kDeliveryFrame);
    EventRaising::dispatchIOErrorEventWithUrl(this, intern("ioError"), false, false, kErrStream, text(url));
}

void URLStreamObject::dispatchHttpStatus()
{
    if (!m_consumer)
        return;
    const URLStream* stream = m_consumer->stream();
    const std::string requestUrl = m_consumer->requestUrlText();
    const char* finalUrl = stream->finalUrl().url().text();
    if (m_request)
        m_request->state().recordResponseUrl(finalUrl ? finalUrl : "");
    EventRaising::dispatchHTTPStatusEvent(this, intern("httpStatus"), false, false, stream->status(),
                                          text(requestUrl), text(finalUrl ? finalUrl : ""));
}

void URLStreamObject::dispatchResponseStatus()
{
    if (!m_consumer)
        return;
    const URLStream* stream = m_consumer->stream();
    const char* finalUrl = stream->finalUrl().url().text();
    const HttpHeaders* headers = stream->responseHeaders();
    EventRaising::dispatchHttpStatusEventThroughScript(this, stream->status(), text(m_consumer->requestUrlText()),
                                                       text(finalUrl ? finalUrl : ""),
                                                       text(headers ? headers->text() : std::string()));
}

void URLStreamObject::dispatchSecurityError(int32_t errorId, const char* requesterUrl, const char* targetUrl)
{
    dispatchHttpStatus();
    EventRaising::dispatchSecurityErrorEvent(this, errorId, {text(requesterUrl ? requesterUrl : ""),
                                                             text(targetUrl ? targetUrl : "")});
}

void URLStreamObject::releaseHold()
{
    if (!m_buffer)
        return;
    m_buffer->setHeld(false);
    if (m_buffer->unread() > 0)
        dispatchProgress();
    if (m_completePending)
        dispatchComplete();
}

// ---- Natives -----------------------------------------------------------------------------

URLStreamBuffer& URLStreamObject::reader()
{
    if (!m_buffer)
        toplevel()->throwIOError(kErrNoStream);
    return *m_buffer;
}

void URLStreamObject::readBytes(URLStreamObject* self, razuvez::ByteArrayObject* bytes, uint32_t offset,
                                uint32_t length, razuvez::MethodEnv*)
{
    URLStreamBuffer& input = self->reader();
    if (!bytes)
        self->toplevel()->throwTypeErrorName(2007, "bytes");
    input.readBytes(bytes->byteArray(), offset, length == 0 ? input.available() : length);
}

bool URLStreamObject::readBoolean(URLStreamObject* self, razuvez::MethodEnv*) { return self->reader().readBoolean(); }

int32_t URLStreamObject::readByte(URLStreamObject* self, razuvez::MethodEnv*) { return int8_t(self->reader().readU8()); }

uint32_t URLStreamObject::readUnsignedByte(URLStreamObject* self, razuvez::MethodEnv*) { return self->reader().readU8(); }

int32_t URLStreamObject::readShort(URLStreamObject* self, razuvez::MethodEnv*) { return int16_t(self->reader().readU16()); }

uint32_t URLStreamObject::readUnsignedShort(URLStreamObject* self, razuvez::MethodEnv*)
{
    return self->reader().readU16();
}

int32_t URLStreamObject::readInt(URLStreamObject* self, razuvez::MethodEnv*) { return int32_t(self->reader().readU32()); }

uint32_t URLStreamObject::readUnsignedInt(URLStreamObject* self, razuvez::MethodEnv*)
{
    return self->reader().readU32();
}

double URLStreamObject::readFloat(URLStreamObject* self, razuvez::MethodEnv*) { return self->reader().readFloat(); }

double URLStreamObject::readDouble(URLStreamObject* self, razuvez::MethodEnv*) { return self->reader().readDouble(); }

razuvez::String* URLStreamObject::readMultiByte(URLStreamObject* self, uint32_t length, razuvez::String* charSet,
                                                razuvez::MethodEnv*)
{
    if (!charSet)
        self->toplevel()->throwTypeErrorName(2007, "charSet");
    return self->reader().readMultiByte(length, charSet);
}

razuvez::String* URLStreamObject::readUTF(URLStreamObject* self, razuvez::MethodEnv*) { return self->reader().readUTF(); }

razuvez::String* URLStreamObject::readUTFBytes(URLStreamObject* self, uint32_t length, razuvez::MethodEnv*)
{
    return self->reader().readUTFBytes(length);
}

// A class's readExternal may close or load the stream meanwhile: the count
// keeps close from pulling the reader away under the read, and a load
// retires the reader until the outermost read ends. The count comes down
// also when the read raises.
razuvez::Atom URLStreamObject::readObject(URLStreamObject* self, razuvez::MethodEnv* env)
{
    URLStreamBuffer& input = self->reader();
    ++self->m_readDepth;
    return runThenCleanUp(
        env->core(), [&] { return input.readObject(); }, [self] { self->endRead(); });
}

void URLStreamObject::endRead()
{
    if (--m_readDepth == 0)
        m_retiredBuffers.clear();
}

void URLStreamObject::close(URLStreamObject* self, razuvez::MethodEnv*)
{
    if (!self->m_buffer || self->m_readDepth > 0)
        self->toplevel()->throwIOError(kErrNoStream);
    self->closeTransfer();
}

bool URLStreamObject::connected(URLStreamObject* self, razuvez::MethodEnv*) { return self->m_buffer != nullptr; }

uint32_t URLStreamObject::bytesAvailable(URLStreamObject* self, razuvez::MethodEnv*)
{
    return self->reader().available();
}

uint32_t URLStreamObject::objectEncodingGet(URLStreamObject* self, razuvez::MethodEnv*) { return self->m_objectEncoding; }

void URLStreamObject::objectEncodingSet(URLStreamObject* self, uint32_t encoding, razuvez::MethodEnv*)
{
    if (encoding != razuvez::DataIOBase::kAmf0 && encoding != razuvez::DataIOBase::kAmf3)
        self->toplevel()->throwArgumentErrorCString(2008, "objectEncoding");
    self->m_objectEncoding = uint8_t(encoding);
    if (self->m_buffer)
        self->m_buffer->setObjectEncoding(self->m_objectEncoding);
}

razuvez::String* URLStreamObject::endianGet(URLStreamObject* self, razuvez::MethodEnv*)
{
    return self->intern(self->m_endian == razuvez::DataIOBase::Endian::Big ? "bigEndian" : "littleEndian");
}

void URLStreamObject::endianSet(URLStreamObject* self, razuvez::String* type, razuvez::MethodEnv*)
{
    if (!type)
        self->toplevel()->throwTypeErrorName(2007, "String");
    const razuvez::String* name = self->toplevel()->core()->internStringObject(type);
    if (name == self->intern("bigEndian"))
        self->m_endian = razuvez::DataIOBase::Endian::Big;
    else if (name == self->intern("littleEndian"))
        self->m_endian = razuvez::DataIOBase::Endian::Little;
    else
        self->toplevel()->throwArgumentErrorCString(2008, "type");
    if (self->m_buffer)
        self->m_buffer->setEndian(self->m_endian);
}

bool URLStreamObject::diskCacheEnabled(URLStreamObject* self, razuvez::MethodEnv*) { return self->m_diskCacheEnabled; }

double URLStreamObject::position(URLStreamObject*, razuvez::MethodEnv*) { return 0; }

void URLStreamObject::setPosition(URLStreamObject*, double, razuvez::MethodEnv*) {}

double URLStreamObject::length(URLStreamObject*, razuvez::MethodEnv*) { return 0; }

void URLStreamObject::stop(URLStreamObject*, razuvez::MethodEnv*) {}

} // namespace coreplayer::api
