/*
 * Gives a script socket its connect, reads, writes and events on top of a replaceable SocketCore.
 * internalConnect checks the caller and the port, then connectToHost drops the old core and starts
 * a new one. Reads and writes go through requireCore, which raises when there is no core, while
 * the core's notifications come back through the on... methods and become script events. A core
 * leaves through detachCore, which saves its failure mark for didFailureOccur. Byte order and
 * object encoding belong to the object and are copied into each new core, so they outlast a
 * connection.
 */
#include "api/net/SocketObject.h"

#include <csetjmp>

#include "api/events/EventRaising.h"
#include "api/library/ApiScriptSupport.h"
#include "api/net/RequestErrors.h"
#include "api/net/SocketCore.h"
#include "player/core/player/BufferedConnection.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlayerSecurityState.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/net/security/SecurityContext.h"
#include "player/net/security/SecurityDomainRecord.h"
#include "player/net/security/SecurityUrls.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/builtins/bytes/ByteArrayObject.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/PseudoFrame.h"
#include "vm/core/String.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/Toplevel.h"
#include "vm/core/TryFrame.h"
#include "vm/core/VmCore.h"
#include "vm/exec/CompiledFrame.h"
#include "vm/exec/DispatchTable.h"

namespace coreplayer::api {

namespace {

constexpr int32_t kNetworkingNone = 2;
constexpr int32_t kAddressTextBytes = 64;
// Content below this version gets no "outputProgress" events.
constexpr int32_t kFirstOutputProgressVersion = 13;
// The version text that marks content made for the newer time-out.
constexpr const char* kNewerContentVersion = "vyr2.0";
// The API version must be above this number, not equal to it.
constexpr int32_t kNewerContentApiVersion = 7;

CorePlayer& playerOfObject(const razuvez::VmObject* object)
{
    return *PlayerToplevel::from(object->toplevel())->playerCore()->player();
}

// The context of the code that calls now, taken from its method environment and not from the
// socket, so that rights are judged by who asks.
SecurityContext* callerContext(razuvez::MethodEnv* env)
{
    return PlayerToplevel::from(env->toplevel())->currentSecurityContext();
}

// Never gives null, so the result can go straight into string creation. The text belongs to the
// context and must not be used beyond its life.
const char* urlTextOf(const SecurityContext* context)
{
    const char* url = context ? context->url().url().text() : nullptr;
    return url ? url : "";
}

// Does not return, so the checks that call it need no else branch. Texts that are not given stay
// null in the refusal.
[[noreturn]] void throwSecurityError(razuvez::MethodEnv* env, int32_t id, razuvez::String* first = nullptr,
                                     razuvez::String* second = nullptr, razuvez::String* third = nullptr)
{
    RequestErrors::Refusal refusal;
    refusal.id = id;
    refusal.errorClass = PlayerToplevel::kSecurityErrorClass;
    refusal.texts[0] = first;
    refusal.texts[1] = second;
    refusal.texts[2] = third;
    RequestErrors::raise(env, refusal);
}

} // namespace

SocketObject::SocketObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate)
    : EventDispatcherObject(dispatchTable, delegate)
{
}

SocketObject::~SocketObject()
{
    // Must come first: closing calls back into detachCore, which needs this object's members
    // intact.
    closeCore();
    TVgc::GC::clearRCSlot(&m_host);
    TVgc::GC::clearRCSlot(&m_timeoutTimer);
    TVgc::GC::clearRCSlot(&m_timeoutEvent);
}

razuvez::VmObject* SocketObject::createInstance(razuvez::ClassClosure* classObject)
{
    razuvez::DispatchTable* table = classObject->instanceTable();
    const razuvez::Traits* traits = table->traits();
    // The extra size is the room for the slots of script subclasses behind the native part: with a
    // total size of 200 and a native size of 160, 40 bytes are added.
    return new (TVgc::GC::collectorOf(table), traits->totalSize() - traits->nativeSize())
        SocketObject(table, classObject->prototype());
}

// Each reference-counted field must be marked here as well as cleared in the destructor; a new one
// needs both.
bool SocketObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    EventDispatcherObject::gcTrace(gc, cursor);
    gc->markReference(m_host);
    gc->markReference(m_timeoutTimer);
    gc->markReference(m_timeoutEvent);
    return false;
}

// Equal texts give the same String object, which endianSet relies on to compare by pointer.
razuvez::String* SocketObject::intern(const char* text) const
{
    return toplevel()->core()->internCString(text);
}

void SocketObject::setTimeoutTimer(razuvez::VmObject* timer)
{
    // The barrier keeps the reference count and the collector informed; a plain assignment would
    // leave both unaware of the timer.
    TVgc::GC::writeBarrierRC(gc(), this, &m_timeoutTimer, timer);
}

void SocketObject::setTimeoutEvent(razuvez::VmObject* event)
{
    TVgc::GC::writeBarrierRC(gc(), this, &m_timeoutEvent, event);
}

// ---- Cores ----------------------------------------------------------------------------

SocketCore* SocketObject::newCore(int acceptedFd)
{
    return new SocketCore(this, playerOfObject(this), acceptedFd);
}

// m_core is not reset here. The core's close calls detachCore, which does that and takes over the
// failure mark on the way.
void SocketObject::closeCore()
{
    if (SocketCore* core = m_core.get())
        core->close();
}

void SocketObject::detachCore(SocketCore* core, bool failureRecorded)
{
    // A core that is no longer the current one must not clear its successor or overwrite its
    // failure mark.
    if (m_core.get() != core)
        return;
    // Saved before the reset, as the core and its own mark are gone afterwards.
    m_failureOccurred = failureRecorded;
    m_core.reset();
}

void SocketObject::connectToHost(const char* host, int32_t port, bool retry)
{
    // This deletes the old core, so host must not point into it; the core's retry passes a copy
    // for that reason.
    closeCore();
    // Has to follow closeCore, which may just have stored the old core's mark.
    m_failureOccurred = false;
    m_core.reset(newCore(-1));
    // Both settings go in before the connect, so they hold from the first byte that arrives.
    m_core->setEndian(m_endian);
    m_core->setObjectEncoding(m_objectEncoding);
    m_core->connect(host, port, retry);
}

void SocketObject::adoptAccepted(int acceptedFd)
{
    closeCore();
    m_failureOccurred = false;
    // The accepted connection is already open, so there is no connect call and with it no host or
    // policy check.
    m_core.reset(newCore(acceptedFd));
    m_core->setEndian(m_endian);
    m_core->setObjectEncoding(m_objectEncoding);
}

SocketCore& SocketObject::requireCore()
{
    // Raises an I/O error on a closed or never connected socket, so the reference returned is to
    // an existing core.
    if (!m_core)
        toplevel()->throwIOError(kErrInvalidSocket);
    return *m_core;
}

// ---- Events ---------------------------------------------------------------------------

void SocketObject::stopTimeoutTimer()
{
    if (!m_timeoutTimer)
        return;
    razuvez::VmCore* core = toplevel()->core();
    // Serves twice: as the object whose property is looked up and as the receiver in slot 0 of the
    // call, which has no further arguments.
    razuvez::Atom argv[1] = {m_timeoutTimer->toAtom()};
    // An error raised by the timer's stop is caught here, so that it cannot keep the "connect" or
    // "ioError" event from being sent.
    razuvez::TryFrame guard;
    guard.enter(core);
    // setjmp gives 0 on the first pass; a raised error comes back here with another value and goes
    // to the else branch, which drops it. Both ways end in leave.
    if (setjmp(guard.jmpbuf()) == 0) {
        const razuvez::Atom stop = toplevel()->getPublicProperty(argv[0], intern("stop"));
        // A missing or null "stop" is passed over without an error.
        if (razuvez::isObjectAtom(stop) && !razuvez::isNull(stop))
            razuvez::atomObject(stop)->call(0, argv);
    } else {
        guard.resumeInCatch();
    }
    guard.leave();
}

void SocketObject::onConnect()
{
    razuvez::PseudoFrame frame(toplevel()->core(), "[connectEvent]");
    // Stopped before the event, so the time-out is no longer pending while the script's handlers
    // run.
    stopTimeoutTimer();
    EventRaising::dispatchSimpleEvent(this, intern("connect"), false, false);
}

void SocketObject::onSocketData(uint32_t count)
{
    // count is the size of this arrival, not of everything unread, and the total is given as 0
    // because a stream's length is not known.
    EventRaising::dispatchProgressEvent(this, intern("socketData"), false, false, count, 0);
}

void SocketObject::onOutputProgress(uint32_t bytesPending, uint32_t bytesTotal)
{
    if (playerOfObject(this).currentSwfVersion() < kFirstOutputProgressVersion)
        return;
    EventRaising::dispatchProgressEvent(this, intern("outputProgress"), false, false, bytesPending, bytesTotal);
}

void SocketObject::onClose()
{
    // The event goes out while the core still exists, so a handler can read the bytes that are
    // left.
    EventRaising::dispatchSimpleEvent(this, intern("close"), false, false);
    closeCore();
}

void SocketObject::onIOError()
{
    stopTimeoutTimer();
    // The event carries the host as the script gave it, not the one put in its place when it was
    // empty.
    EventRaising::dispatchIOErrorEventWithUrl(this, intern("ioError"), false, false, kErrSocket, m_host);
    closeCore();
}

void SocketObject::onHostRefused(const char* movieUrl, const char* displayUrl)
{
    razuvez::VmCore* core = toplevel()->core();
    // The core has already closed itself when this is called, so there is nothing left to close
    // here.
    EventRaising::dispatchSecurityErrorEvent(
        this, kErrLoadData, {core->newStringFromUtf8CString(movieUrl), core->newStringFromUtf8CString(displayUrl)});
}

// ---- Connecting -----------------------------------------------------------------------

void SocketObject::internalConnect(SocketObject* self, razuvez::String* host, int32_t port, razuvez::MethodEnv* env)
{
    CorePlayer& player = playerOfObject(self);
    SecurityContext* caller = callerContext(env);
    // Kept for later: wasCalledByAppContent judges the socket by the caller of its last connect.
    self->m_securityContext = caller;
    // Comes before the checks, so a connect that is refused still ends the earlier connection.
    self->closeCore();
    if (player.security().allowNetworking == kNetworkingNone) {
        razuvez::VmCore* core = env->core();
        throwSecurityError(env, kErrNetworkingNone, core->newStringFromUtf8CString(urlTextOf(caller)),
                           core->internCString("Socket.connect"), core->internCString("none"));
    }
    // The cast catches negative ports too: -1 becomes 4294967295 and is refused, while 0 and 65535
    // pass.
    if (uint32_t(port) > 65535)
        throwSecurityError(env, kErrBadPort);
    // Stores what the script gave, even null or empty text; the host really used is worked out
    // separately below.
    TVgc::GC::writeBarrierRC(self->gc(), self, &self->m_host, host);
    razuvez::String* used = host;
    if (!used || used->length() == 0) {
        // A null or empty host stands for the domain the caller's own content came from.
        const ZephylString domain = urlSecurityDomain(urlTextOf(caller), false);
        used = env->core()->newStringFromUtf8CString(domain.text() ? domain.text() : "");
    }
    if (caller && caller->sandboxType() == kSandboxLocalWithFile)
        throwSecurityError(env, kErrLocalWithFile);
    // The view has to live until connectToHost returns. The policy check copies the host, so
    // nothing needs the view after that.
    const razuvez::StringUtf8View text(used);
    self->connectToHost(text.c_str(), port, false);
}

void SocketObject::internalClose(SocketObject* self, razuvez::MethodEnv* env)
{
    // Closing a socket that has no core raises an error and is not quietly accepted.
    SocketCore& core = self->requireCore();
    // readObject or writeObject is still working on the core further down the stack; closing now
    // would delete it under them.
    if (self->m_objectCallDepth != 0)
        env->toplevel()->throwIOError(kErrInvalidSocket);
    // The core may outlive its connection, which can be released before it, hence the test.
    if (BufferedConnection* connection = core.connection())
        connection->setMode(BufferedConnection::kClosed, true);
    self->closeCore();
}

void SocketObject::internalOnError(SocketObject* self, razuvez::MethodEnv*)
{
    // Lets script code end an attempt the way a connection error does: the timer stops, "ioError"
    // is sent and the core closes.
    self->onIOError();
}

// Asking has an effect. While a core exists, the question also marks it, so that a connect which
// succeeds later is closed and recorded as failed. After a policy refusal the core's mark is
// already set and the answer is true at once; when the core is gone, the mark saved by detachCore
// answers.
bool SocketObject::didFailureOccur(SocketObject* self, razuvez::MethodEnv*)
{
    if (!self->m_core)
        return self->m_failureOccurred;
    self->m_core->requestFailureCheck();
    return self->m_core->failureRecorded();
}

bool SocketObject::wasCalledByAppContent(SocketObject* self, razuvez::String* version, razuvez::MethodEnv*)
{
    // A socket that never went through internalConnect may have no context and counts as not
    // called by application content.
    if (!self->m_securityContext || self->m_securityContext->sandboxType() != kSandboxApplication)
        return false;
    // Without a version the question is only whether the caller was application content.
    if (!version || version->length() == 0)
        return true;
    // Any text but the one known version gives false. With that text, API version 8 gives true and
    // 7 gives false.
    return version->equalsLatin1(kNewerContentVersion) &&
           playerOfObject(self).versions().apiVersion > kNewerContentApiVersion;
}

// Builds the message and returns it without raising. Host "media" and port 843 give the target
// "media:843"; a null host appears as "(null)".
razuvez::String* SocketObject::internalGetSecurityErrorMessage(SocketObject*, razuvez::String* host, int32_t port,
                                                               razuvez::MethodEnv* env)
{
    razuvez::VmCore* core = env->core();
    const SecurityContext* context = callerContext(env);
    const char* root = context ? context->rootUrlRecord().url().text() : nullptr;
    razuvez::String* target = core->concatStrings(host ? host : core->internCString("(null)"),
                                                  core->newStringFromUtf8CString((":" + std::to_string(port)).c_str()));
    return PlayerToplevel::from(env->toplevel())
        ->playerCore()
        ->formatErrorMessage(kErrLoadData, {core->newStringFromUtf8CString(root ? root : ""), target});
}

// ---- State ----------------------------------------------------------------------------

bool SocketObject::connected(SocketObject* self, razuvez::MethodEnv*)
{
    // A socket without a core is simply not connected; unlike the counts below, this question
    // raises no error.
    return self->m_core && self->m_core->connected();
}

uint32_t SocketObject::bytesAvailable(SocketObject* self, razuvez::MethodEnv*)
{
    return self->requireCore().available();
}

uint32_t SocketObject::bytesPending(SocketObject* self, razuvez::MethodEnv*)
{
    BufferedConnection* connection = self->requireCore().connection();
    // With a core but no live connection nothing can be waiting to go out, so the answer is 0.
    // Only a missing core raises.
    if (!connection || connection->cancelled())
        return 0;
    return uint32_t(std::min<uint64_t>(connection->output().available(), UINT32_MAX));
}

void SocketObject::flush(SocketObject* self, razuvez::MethodEnv*)
{
    // Without a connection there is nothing to push out, and the call passes silently.
    if (BufferedConnection* connection = self->requireCore().connection())
        connection->flush();
}

void SocketObject::requireApplicationSandbox(razuvez::MethodEnv* env)
{
    const SecurityContext* caller = callerContext(env);
    // A missing caller context becomes -1, which matches neither sandbox and so is refused.
    const int32_t sandbox = caller ? caller->sandboxType() : -1;
    if (sandbox != kSandboxApplication && sandbox != kSandboxRuntime)
        throwSecurityError(env, kErrApplicationOnly);
}

razuvez::String* SocketObject::addressOf(razuvez::MethodEnv* env, bool local)
{
    // Checked before the connection is looked at, so a caller without the right gets the same
    // error whether or not the socket is open.
    requireApplicationSandbox(env);
    BufferedConnection* connection = m_core ? m_core->connection() : nullptr;
    char text[kAddressTextBytes] = {};
    // Null stands both for no connection and for an address the platform could not tell.
    if (!connection || !(local ? connection->localAddress(text, kAddressTextBytes)
                               : connection->remoteAddress(text, kAddressTextBytes)))
        return nullptr;
    return env->core()->newStringFromUtf8CString(text);
}

int32_t SocketObject::portOf(razuvez::MethodEnv* env, bool local)
{
    requireApplicationSandbox(env);
    BufferedConnection* connection = m_core ? m_core->connection() : nullptr;
    // 0 means that there is no connection; no error is raised for it.
    if (!connection)
        return 0;
    return local ? connection->localPort() : connection->remotePort();
}

razuvez::String* SocketObject::localAddress(SocketObject* self, razuvez::MethodEnv* env) { return self->addressOf(env, true); }

int32_t SocketObject::localPort(SocketObject* self, razuvez::MethodEnv* env) { return self->portOf(env, true); }

razuvez::String* SocketObject::remoteAddress(SocketObject* self, razuvez::MethodEnv* env) { return self->addressOf(env, false); }

int32_t SocketObject::remotePort(SocketObject* self, razuvez::MethodEnv* env) { return self->portOf(env, false); }

// ---- Reads ----------------------------------------------------------------------------

void SocketObject::readBytes(SocketObject* self, razuvez::ByteArrayObject* bytes, uint32_t offset, uint32_t length,
                             razuvez::MethodEnv* env)
{
    // The core is asked for before the arguments are checked, so on a closed socket the I/O error
    // comes first, even when bytes is null. The other reads and writes keep this order.
    SocketCore& input = self->requireCore();
    if (!bytes)
        env->toplevel()->throwTypeErrorName(2007, "bytes");
    // A length of 0 means everything that has arrived: with 12 bytes waiting, 12 are read. A
    // length above what is waiting ends in the core's end-of-file error.
    input.readBytes(bytes->byteArray(), offset, length == 0 ? input.available() : length);
}

bool SocketObject::readBoolean(SocketObject* self, razuvez::MethodEnv*) { return self->requireCore().readBoolean(); }

// The narrow cast brings the sign back: the byte 255 reads as -1 here and as 255 in
// readUnsignedByte.
int32_t SocketObject::readByte(SocketObject* self, razuvez::MethodEnv*) { return int8_t(self->requireCore().readU8()); }

uint32_t SocketObject::readUnsignedByte(SocketObject* self, razuvez::MethodEnv*) { return self->requireCore().readU8(); }

// Signed in the same way through 16 bits: 65534 becomes -2, while readUnsignedShort gives 65534.
int32_t SocketObject::readShort(SocketObject* self, razuvez::MethodEnv*) { return int16_t(self->requireCore().readU16()); }

uint32_t SocketObject::readUnsignedShort(SocketObject* self, razuvez::MethodEnv*) { return self->requireCore().readU16(); }

int32_t SocketObject::readInt(SocketObject* self, razuvez::MethodEnv*) { return int32_t(self->requireCore().readU32()); }

uint32_t SocketObject::readUnsignedInt(SocketObject* self, razuvez::MethodEnv*) { return self->requireCore().readU32(); }

double SocketObject::readFloat(SocketObject* self, razuvez::MethodEnv*) { return self->requireCore().readFloat(); }

double SocketObject::readDouble(SocketObject* self, razuvez::MethodEnv*) { return self->requireCore().readDouble(); }

razuvez::String* SocketObject::readMultiByte(SocketObject* self, uint32_t length, razuvez::String* charSet,
                                             razuvez::MethodEnv* env)
{
    SocketCore& input = self->requireCore();
    if (!charSet)
        env->toplevel()->throwTypeErrorName(2007, "charSet");
    return input.readMultiByte(length, charSet);
}

razuvez::String* SocketObject::readUTF(SocketObject* self, razuvez::MethodEnv*) { return self->requireCore().readUTF(); }

razuvez::String* SocketObject::readUTFBytes(SocketObject* self, uint32_t length, razuvez::MethodEnv*)
{
    return self->requireCore().readUTFBytes(length);
}

// A class's readExternal or writeExternal may close the socket meanwhile:
// the count makes internalClose refuse until the outermost call ends, also
// when it raises.
razuvez::Atom SocketObject::readObject(SocketObject* self, razuvez::MethodEnv* env)
{
    SocketCore& input = self->requireCore();
    // A count and not a flag, because object reads can nest: an inner call takes it from 1 to 2
    // and back to 1, and closing stays refused until it is 0.
    ++self->m_objectCallDepth;
    // The decrement is given as a clean-up step because a raised error would jump past a plain
    // statement after the read.
    return runThenCleanUp(
        env->core(), [&] { return input.readObject(); }, [self] { --self->m_objectCallDepth; });
}

// ---- Writes ---------------------------------------------------------------------------

void SocketObject::writeBytes(SocketObject* self, razuvez::ByteArrayObject* bytes, uint32_t offset, uint32_t length,
                              razuvez::MethodEnv* env)
{
    SocketCore& output = self->requireCore();
    if (!bytes)
        env->toplevel()->throwTypeErrorName(2007, "bytes");
    // A length of 0 is passed on as it is; the replacement by the available count belongs to
    // readBytes alone.
    output.writeBytes(bytes->byteArray(), offset, length);
}

void SocketObject::writeBoolean(SocketObject* self, bool value, razuvez::MethodEnv*)
{
    self->requireCore().writeBoolean(value);
}

void SocketObject::writeByte(SocketObject* self, int32_t value, razuvez::MethodEnv*)
{
    // Keeps the low 8 bits without a range error: 257 is written as 1 and -1 as 255.
    self->requireCore().writeU8(uint8_t(value));
}

void SocketObject::writeShort(SocketObject* self, int32_t value, razuvez::MethodEnv*)
{
    // Keeps the low 16 bits, so 65537 is written as 1.
    self->requireCore().writeU16(uint16_t(value));
}

void SocketObject::writeInt(SocketObject* self, int32_t value, razuvez::MethodEnv*)
{
    // The bit pattern is unchanged; -1 goes out as 4294967295 and readInt turns it back into -1.
    self->requireCore().writeU32(uint32_t(value));
}

void SocketObject::writeUnsignedInt(SocketObject* self, uint32_t value, razuvez::MethodEnv*)
{
    self->requireCore().writeU32(value);
}

void SocketObject::writeFloat(SocketObject* self, double value, razuvez::MethodEnv*)
{
    // Narrowed to single precision, so a value such as 0.1 does not come back exactly equal.
    self->requireCore().writeFloat(float(value));
}

void SocketObject::writeDouble(SocketObject* self, double value, razuvez::MethodEnv*)
{
    self->requireCore().writeDouble(value);
}

void SocketObject::writeMultiByte(SocketObject* self, razuvez::String* value, razuvez::String* charSet,
                                  razuvez::MethodEnv* env)
{
    SocketCore& output = self->requireCore();
    // When both texts are null, the error names value, as it is tested first.
    if (!value)
        env->toplevel()->throwTypeErrorName(2007, "value");
    if (!charSet)
        env->toplevel()->throwTypeErrorName(2007, "charSet");
    output.writeMultiByte(value, charSet);
}

void SocketObject::writeUTF(SocketObject* self, razuvez::String* value, razuvez::MethodEnv* env)
{
    SocketCore& output = self->requireCore();
    if (!value)
        env->toplevel()->throwTypeErrorName(2007, "value");
    output.writeUTF(value);
}

void SocketObject::writeUTFBytes(SocketObject* self, razuvez::String* value, razuvez::MethodEnv* env)
{
    SocketCore& output = self->requireCore();
    if (!value)
        env->toplevel()->throwTypeErrorName(2007, "value");
    output.writeUTFBytes(value);
}

void SocketObject::writeObject(SocketObject* self, razuvez::Atom value, razuvez::MethodEnv* env)
{
    SocketCore& output = self->requireCore();
    // Raised before any script code of the value can run, so a close from inside the write is
    // refused.
    ++self->m_objectCallDepth;
    runThenCleanUp(
        env->core(),
        [&] {
            // The value is passed on without a null check, and undefined is returned only to give
            // the helper a result.
            output.writeObject(value);
            return razuvez::undefinedAtom;
        },
        [self] { --self->m_objectCallDepth; });
}

// ---- Byte order and object encoding ---------------------------------------------------

uint32_t SocketObject::objectEncodingGet(SocketObject* self, razuvez::MethodEnv*) { return self->m_objectEncoding; }

void SocketObject::objectEncodingSet(SocketObject* self, uint32_t encoding, razuvez::MethodEnv* env)
{
    // Tested at full width before the cast: cut to 8 bits first, 256 plus an accepted number would
    // pass as that number.
    if (encoding != razuvez::DataIOBase::kAmf0 && encoding != razuvez::DataIOBase::kAmf3)
        env->toplevel()->throwArgumentErrorCString(2008, "objectEncoding");
    self->m_objectEncoding = uint8_t(encoding);
    // An open connection changes over at once; without a core the value waits for the next
    // connect.
    if (self->m_core)
        self->m_core->setObjectEncoding(self->m_objectEncoding);
}

razuvez::String* SocketObject::endianGet(SocketObject* self, razuvez::MethodEnv*)
{
    return self->intern(self->m_endian == razuvez::DataIOBase::Endian::Big ? "bigEndian" : "littleEndian");
}

void SocketObject::endianSet(SocketObject* self, razuvez::String* type, razuvez::MethodEnv* env)
{
    if (!type)
        env->toplevel()->throwTypeErrorName(2007, "endian");
    // Interned so that the pointer comparisons below hold for equal texts, however the script
    // built its string.
    const razuvez::String* name = env->core()->internStringObject(type);
    if (name == self->intern("bigEndian"))
        self->m_endian = razuvez::DataIOBase::Endian::Big;
    else if (name == self->intern("littleEndian"))
        self->m_endian = razuvez::DataIOBase::Endian::Little;
    else
        env->toplevel()->throwArgumentErrorCString(2008, "type");
    // Reached only with an accepted name; an unknown one has raised before this and leaves both
    // the object and the core as they were.
    if (self->m_core)
        self->m_core->setEndian(self->m_endian);
}

} // namespace coreplayer::api
