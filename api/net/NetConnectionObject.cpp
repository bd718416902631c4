/*
 * Joins the script's NetConnection object to the player's connection core: it checks URLs, creates
 * and replaces the core, and carries commands, properties, status events and server calls between
 * the two. Scripts enter through connect, the accessors or the numbered commands, which meet in
 * dispatch; the core calls back into this object as its client. A core exists only after a first
 * connect and stays after a close, so having one does not mean being connected. While it lives, a
 * poll handler registered with the player drives it.
 */
#include "api/net/NetConnectionObject.h"

#include <csetjmp>
#include <strings.h>

#include "api/ApiIndices.h"
#include "api/events/EventRaising.h"
#include "api/library/ApiScriptSupport.h"
#include "api/net/NetConnectionClass.h"
#include "api/net/NetConnectionSharedObjects.h"
#include "api/net/RemotingPostConsumer.h"
#include "api/system/ResponderObject.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlayerCapabilities.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/core/player/PlayerMovie.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/core/vm/SecurityRefusal.h"
#include "player/net/connection/ConnectUrl.h"
#include "player/net/connection/NetConnection.h"
#include "player/net/rtmp/RtmpClock.h"
#include "player/net/rtmp/RtmptTunnel.h"
#include "player/net/security/SecurityContext.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/ExceptionRecord.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/Toplevel.h"
#include "vm/core/TryFrame.h"
#include "vm/core/VmCore.h"
#include "vm/exec/DispatchTable.h"
#include "vm/gc/GC.h"
#include "vm/gc/WriteBarrier.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;

// The one answer of checkUrlAccess that lets checkConnectUrl finish without asking for a refusal.
constexpr int32_t kUrlAccessAllowed = 1;

// Null gives an empty text, so callers that must tell null from empty test the pointer themselves.
// The copy ends at the first zero byte.
std::string utf8Of(razuvez::String* text) { return text ? razuvez::StringUtf8View(text).c_str() : std::string(); }

// A plain C string passed here is turned into a std::string first and so must not be null; callers
// with optional texts test them before.
razuvez::String* textOf(razuvez::Toplevel* toplevel, const std::string& text)
{
    return toplevel->core()->newStringFromUtf8(text.data(), int32_t(text.size()));
}

// Null carries the object tag too, so the tag alone does not prove that there is an object to use.
bool isObject(Atom value) { return razuvez::isObjectAtom(value) && !razuvez::isNull(value); }

[[noreturn]] void raise(PlayerToplevel* toplevel, uint32_t errorClass, int32_t id, razuvez::String* text = nullptr)
{
    toplevel->core()->throwErrorWithClass(toplevel->builtinClass(errorClass), id, text);
}

// The transport's tunnel mode as the proxy it went through.
const char* proxyKindText(int32_t mode)
{
    // Any other mode, 0 included, reads as no proxy.
    switch (mode) {
    case 1: return "HTTP";
    case 2: return "HTTPS";
    case 3: return "CONNECT";
    default: return "none";
    }
}

} // namespace

NetConnectionObject::NetConnectionObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate)
    : EventDispatcherObject(dispatchTable, delegate)
{
}

NetConnectionObject::~NetConnectionObject()
{
    // The collector's last sweep may come after the player went, with its
    // handler list.
    if (!gc()->isDestroying())
        stopPolling();
    // In the collector's last sweep the handler is only freed here, without touching the player's
    // list. In other cases stopPolling has already emptied it.
    m_poll.reset();
    // Shared objects are disconnected while the core still exists.
    if (m_sharedObjects)
        m_sharedObjects->disconnectAll();
    // The core holds this object as its client, so that link is cut before the core is destroyed.
    if (m_core)
        m_core->detachClient();
    m_core.reset();
    // Counted references are given back by hand. m_connectContext is stored without counting and
    // needs no such step.
    TVgc::GC::clearRCSlot(&m_client);
    TVgc::GC::clearRCSlot(&m_unconnectedPeerStreams);
}

razuvez::VmObject* NetConnectionObject::createInstance(razuvez::ClassClosure* classObject)
{
    razuvez::DispatchTable* table = classObject->instanceTable();
    const razuvez::Traits* traits = table->traits();
    // The extra bytes behind the C++ object hold what the traits need beyond the native part, such
    // as the slots of a script subclass.
    auto* object = new (TVgc::GC::collectorOf(table), traits->totalSize() - traits->nativeSize())
        NetConnectionObject(table, classObject->prototype());
    // Copied once at creation: a later change of the class default reaches only connections made
    // after it.
    object->m_objectEncoding = NetConnectionClass::of(classObject->toplevel())->defaultEncoding();
    razuvez::ArrayObject* streams = razuvez::ArrayClass::of(classObject->toplevel())->newArray(0);
    TVgc::GC::writeBarrierRC(object->gc(), object, &object->m_unconnectedPeerStreams, streams);
    return object;
}

// Gives null for anything but a NetConnection or an instance of a subclass, so callers can pass
// any value. The class is looked up through the object's own toplevel.
NetConnectionObject* NetConnectionObject::fromAtom(razuvez::Atom value)
{
    if (!razuvez::isObjectAtom(value) || razuvez::isNull(value))
        return nullptr;
    razuvez::VmObject* object = razuvez::atomObject(value);
    const NetConnectionClass* classObject = NetConnectionClass::of(object->toplevel());
    return classObject && object->traits()->isSubtypeOf(classObject->instanceTraits())
               ? static_cast<NetConnectionObject*>(object)
               : nullptr;
}

// Every collected member has to be marked here. A new one needs its line too and, if its reference
// is counted, a clear in the destructor.
bool NetConnectionObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    EventDispatcherObject::gcTrace(gc, cursor);
    gc->markReference(m_client);
    gc->markReference(m_unconnectedPeerStreams);
    gc->markReference(m_connectContext);
    return false;
}

bool NetConnectionObject::isConnected() const { return m_core && m_core->isConnected(); }

// Raises instead of answering, so code behind this call can rely on m_core being set.
void NetConnectionObject::requireConnected(razuvez::MethodEnv* env) const
{
    if (!isConnected())
        env->toplevel()->throwArgumentError(kErrNotConnected);
}

// A null m_client means that the connection is its own client; clientSet stores it that way.
Atom NetConnectionObject::clientOrSelf() const { return m_client ? m_client->toAtom() : toAtom(); }

// ---- Connecting -----------------------------------------------------------------------

// The checks of connect, in their order; nothing raised here, so that the
// texts made on the way go before any raise leaves the frame.
NetConnectionObject::Refusal NetConnectionObject::checkConnectUrl(PlayerToplevel* toplevel, SecurityContext* context,
                                                                 razuvez::String* command)
{
    Refusal refusal;
    const std::string url = utf8Of(command);
    // Comes first, so an asfunction URL gets its own security error and not the general parameter
    // error.
    if (ConnectUrl::isAsFunction(url)) {
        refusal = {PlayerToplevel::kSecurityErrorClass, kErrAsFunction, {command, nullptr, nullptr}};
        return refusal;
    }
    std::string completed = url;
    const PlayerMovie* movie = toplevel->ownerMovie();
    // The completed text serves only this test. The access check below and the connection itself
    // get the URL as the script wrote it.
    if (!ConnectUrl::complete(completed, movie && movie->url() ? movie->url() : "") && !ConnectUrl::isServerless(url)) {
        refusal = {razuvez::Toplevel::kArgumentErrorClass, kErrInvalidParameter, {}};
        return refusal;
    }
    CorePlayer* player = toplevel->playerCore()->player();
    const int32_t access = player->checkUrlAccess(url.c_str(), context, CorePlayer::kAccessData, false);
    if (access == kUrlAccessAllowed)
        return refusal;
    // Without a security context the caller is named by an empty text.
    const char* callerUrl = context ? context->rootUrlRecord().url().text() : "";
    const SecurityRefusal refused =
        SecurityRefusal::of(toplevel->playerCore(), access, "NetConnection.connect", callerUrl, url.c_str());
    // The refusal carries only numbers and VM strings, nothing that needs a destructor, so connect
    // can raise from it.
    if (refused.errorId != 0)
        refusal = {PlayerToplevel::kSecurityErrorClass, refused.errorId,
                   {refused.texts[0], refused.texts[1], refused.texts[2]}};
    return refusal;
}

void NetConnectionObject::connect(NetConnectionObject* self, razuvez::String* command, const Atom* arguments,
                                  int32_t count, razuvez::MethodEnv* env)
{
    PlayerToplevel* toplevel = PlayerToplevel::from(env->toplevel());
    SecurityContext* context = toplevel->currentSecurityContext();
    // Stored before the checks, so a refused connect leaves the new context in place as well.
    TVgc::GC::writeBarrier(self->gc(), self, &self->m_connectContext, context);
    // A null command asks for a local connection and has no URL to check.
    if (command) {
        const Refusal refusal = self->checkConnectUrl(toplevel, context, command);
        if (refusal.id != 0)
            toplevel->playerCore()->throwFormattedError(toplevel->builtinClass(refusal.errorClass), refusal.id,
                                                        {refusal.texts[0], refusal.texts[1], refusal.texts[2]});
    }
    // The answer has three values: undefined when a connect came from inside a status handler,
    // false when it failed, true when it started. Only the first two raise. No std::string lives
    // in this frame, as a raise would jump past its destructor.
    const Atom result = self->connectWith(command, arguments, count);
    if (result == razuvez::undefinedAtom)
        raise(toplevel, razuvez::Toplevel::kIOErrorClass, kErrConnectInHandler);
    if (result == razuvez::falseAtom)
        raise(toplevel, razuvez::Toplevel::kIOErrorClass, kErrConnectFailed,
              command ? command : toplevel->core()->internLatin1("null"));
}

Atom NetConnectionObject::connectWith(razuvez::String* command, const Atom* arguments, int32_t count)
{
    const std::string url = utf8Of(command);
    // Null is passed on as a null pointer and not as an empty URL, which keeps a local connection
    // apart from connect("").
    return connectCore(command ? &url : nullptr, arguments, count);
}

Atom NetConnectionObject::connectCore(const std::string* url, const Atom* arguments, int32_t count)
{
    // Without a player there is nothing to connect through, and the attempt counts as failed.
    PlayerToplevel* toplevel = clientToplevel();
    if (!toplevel)
        return razuvez::falseAtom;
    if (m_core) {
        // A status handler that calls connect runs inside the old core, which must not be
        // destroyed under it. This test therefore comes before the close.
        if (m_core->statusGuard())
            return razuvez::undefinedAtom;
        // The connection this replaces says it closed and lets its transport go.
        m_core->close();
        m_core.reset();
    }
    NetConnection::Environment environment;
    environment.clock = std::make_shared<SteadyRtmpClock>();
    // Made once and kept over reconnects. The core gets only a raw pointer, so the poster has to
    // outlive it.
    if (!m_remotingPoster)
        m_remotingPoster = std::make_unique<RemotingPostConsumer::Poster>(*toplevel->playerCore()->player());
    environment.remotingPoster = m_remotingPoster.get();
    m_core = std::make_unique<NetConnection>(*this, std::move(environment));
    // Does nothing on a reconnect: the handler stays registered and looks up m_core anew on each
    // poll.
    startPolling();
    const NetConnection::ConnectResult result = m_core->connect(url, arguments, count);
    if (result == NetConnection::ConnectResult::Busy)
        return razuvez::undefinedAtom;
    // A connection that started without a transport links no shared objects, and m_connection
    // stays as it is.
    if (result == NetConnection::ConnectResult::Started && m_core->io())
        linkSharedObjects();
    return razuvez::booleanAtom(result == NetConnection::ConnectResult::Started);
}

// Remote shared objects connect through the connection while its transport lasts.
void NetConnectionObject::linkSharedObjects()
{
    // The holder is made at the first need and used again by later connections. m_connection
    // points to it only while the transport lasts, and so also tells whether the link is up.
    if (!m_sharedObjects)
        m_sharedObjects = std::make_unique<NetConnectionSharedObjects>(*this);
    m_connection = m_sharedObjects.get();
}

void NetConnectionObject::connectionRetired()
{
    if (!m_sharedObjects)
        return;
    // The holder itself is kept; only its objects are disconnected. The link is cleared only if it
    // still points to this holder.
    m_sharedObjects->disconnectAll();
    if (m_connection == m_sharedObjects.get())
        m_connection = nullptr;
}

void NetConnectionObject::receiveSharedObjectMessage(uint8_t type, const uint8_t* body, uint32_t length)
{
    // Both tests matter: after connectionRetired the holder still exists, but messages for it are
    // dropped.
    if (m_sharedObjects && m_connection == m_sharedObjects.get())
        m_sharedObjects->deliver(*PlayerToplevel::from(toplevel())->playerCore()->player(), type, body, length);
}

void NetConnectionObject::startPolling()
{
    if (m_poll)
        return;
    // The player is remembered so that stopPolling removes the handler from the same list it was
    // added to. There must be a player here, which connectCore has checked.
    m_polledBy = PlayerToplevel::from(toplevel())->playerCore()->player();
    m_poll = std::make_unique<FramePoll>(*this);
    m_polledBy->networkHandlers().add(m_poll.get());
}

void NetConnectionObject::stopPolling()
{
    if (!m_poll)
        return;
    // The list holds a raw pointer, so the handler leaves it before being freed.
    m_polledBy->networkHandlers().remove(m_poll.get());
    m_poll.reset();
}

bool NetConnectionObject::FramePoll::poll()
{
    // On the stack, where the collector sees the object while script runs.
    NetConnectionObject* volatile held = &m_owner;
    // Without a core there is nothing to serve and the answer is false.
    return held->m_core && held->m_core->service();
}

// ---- The command numbers ------------------------------------------------------------------

Atom NetConnectionObject::invoke(NetConnectionObject* self, uint32_t index, const Atom* arguments, int32_t count,
                                 razuvez::MethodEnv*)
{
    return self->dispatch(index, arguments, count);
}

Atom NetConnectionObject::invokeWithArgsArray(NetConnectionObject* self, uint32_t index, razuvez::ArrayObject* arguments,
                                              razuvez::MethodEnv* env)
{
    // The arguments are copied out first, so a script that changes the array during the call does
    // not change them.
    const std::vector<Atom> copied = arrayArguments(arguments, env);
    return self->dispatch(index, copied.data(), int32_t(copied.size()));
}

// Raises no error for a missing connection: depending on the command it answers null, undefined or
// an empty text. The accessors that demand a connection call requireConnected before they come
// here.
Atom NetConnectionObject::dispatch(uint32_t index, const Atom* arguments, int32_t count)
{
    razuvez::Toplevel* toplevel = this->toplevel();
    razuvez::VmCore* core = toplevel->core();
    const bool connected = isConnected();
    switch (index) {
    case kConnect: {
        if (count < 1)
            return razuvez::undefinedAtom;
        // Null and undefined both mean a local connection, so neither is converted to the text
        // "null" or "undefined". The result goes back as it is; only connect turns it into errors.
        const bool local = razuvez::isNullOrUndefined(arguments[0]);
        return connectWith(local ? nullptr : core->convertToString(arguments[0]), arguments + 1, count - 1);
    }
    case kClose:
        if (m_core)
            m_core->close();
        return razuvez::undefinedAtom;
    case kCall:
        // The arguments are the command, the responder and then the values to send. With four
        // arguments two values are sent; with one, the responder is null and the value pointer is
        // null with a count of 0.
        if (m_core && count >= 1)
            m_core->call(core->convertToString(arguments[0]), count > 1 ? arguments[1] : razuvez::nullObjectAtom,
                         arguments + 2 > arguments + count ? nullptr : arguments + 2, count > 2 ? count - 2 : 0);
        return razuvez::undefinedAtom;
    case kAddHeader:
        // The name must already be a string, as nothing is converted here. The second argument
        // counts only when it is exactly true, and a missing third becomes null.
        if (m_core && count >= 1 && razuvez::isStringAtom(arguments[0]))
            m_core->addHeader(razuvez::atomString(arguments[0]), count > 1 && arguments[1] == razuvez::trueAtom,
                              count > 2 ? arguments[2] : razuvez::nullObjectAtom);
        return razuvez::undefinedAtom;
    case kGetConnectedProxyType:
        return connected ? textOf(toplevel, proxyKindText(m_core->tunnelMode()))->toAtom() : razuvez::nullObjectAtom;
    case kGetUsingTLS:
        return connected ? razuvez::booleanAtom(m_core->usingTls()) : razuvez::nullObjectAtom;
    case kGetProtocol: {
        const char* name = connected ? m_core->protocolName() : nullptr;
        return name ? textOf(toplevel, name)->toAtom() : razuvez::undefinedAtom;
    }
    case kGetNearID:
    case kGetFarID:
    case kGetNearNonce:
    case kGetFarNonce: {
        using Text = NetConnectionIO::RtmfpText;
        // These four need only a core, not a finished connection; without one the text is empty.
        const Text which = index == kGetNearID  ? Text::NearId
                           : index == kGetFarID ? Text::FarId
                           : index == kGetNearNonce ? Text::NearNonce
                                                    : Text::FarNonce;
        // The server's id is whatever certificate it showed: unverified.
        return textOf(toplevel, m_core ? m_core->rtmfpText(which) : std::string())->toAtom();
    }
    default:
        return razuvez::undefinedAtom;
    }
}

// ---- Properties -----------------------------------------------------------------------------

uint32_t NetConnectionObject::objectEncodingGet(NetConnectionObject* self, razuvez::MethodEnv*)
{
    return self->m_objectEncoding;
}

void NetConnectionObject::objectEncodingSet(NetConnectionObject* self, uint32_t version, razuvez::MethodEnv* env)
{
    // Only 0 and 3, the AMF0 and AMF3 encodings, are accepted. The class default is not checked
    // this way, and an instance starts with whatever it holds.
    if (version != 0 && version != 3)
        env->toplevel()->throwArgumentErrorCString(kErrBadValue, "objectEncoding");
    // m_connection is set as soon as a connect starts with a transport, so the encoding is already
    // fixed before the server has accepted the connection.
    if (self->isConnected() || self->m_connection)
        env->toplevel()->throwReferenceErrorOnTraits(kErrReadOnly, env->core()->internCString("objectEncoding"),
            self->traits());
    self->m_objectEncoding = version;
}

bool NetConnectionObject::connectedGet(NetConnectionObject* self, razuvez::MethodEnv*) { return self->isConnected(); }

razuvez::String* NetConnectionObject::uriGet(NetConnectionObject* self, razuvez::MethodEnv* env)
{
    if (!self->m_core)
        return nullptr;
    // A local connection reads as the text "null", while a connection that was never tried, or has
    // no URI, gives a real null.
    if (self->m_core->isLocal())
        return env->core()->internLatin1("null");
    return self->m_core->uri().empty() ? nullptr : textOf(env->toplevel(), self->m_core->uri());
}

Atom NetConnectionObject::clientGet(NetConnectionObject* self, razuvez::MethodEnv*) { return self->clientOrSelf(); }

void NetConnectionObject::clientSet(NetConnectionObject* self, Atom client, razuvez::MethodEnv* env)
{
    if (!isObject(client))
        env->toplevel()->throwTypeError(kErrInvalidParameter);
    razuvez::VmObject* object = razuvez::atomObject(client);
    // Setting the connection as its own client stores null, so it holds no counted reference to
    // itself. clientOrSelf turns this back into the object.
    TVgc::GC::writeBarrierRC(self->gc(), self, &self->m_client, object == self ? nullptr : object);
}

razuvez::String* NetConnectionObject::proxyTypeGet(NetConnectionObject* self, razuvez::MethodEnv* env)
{
    return textOf(env->toplevel(), self->m_proxyType);
}

void NetConnectionObject::proxyTypeSet(NetConnectionObject* self, razuvez::String* type, razuvez::MethodEnv* env)
{
    if (!type)
        env->toplevel()->throwTypeErrorName(kErrNullParameter, "proxyType");
    // Any text is kept, without a check against known names. The core reads it later through
    // clientSetting, so a change does not act on the core from here.
    self->m_proxyType = utf8Of(type);
}

Atom NetConnectionObject::connectedProxyTypeGet(NetConnectionObject* self, razuvez::MethodEnv* env)
{
    // The getters from here to farNonceGet work alike: they raise when there is no connection,
    // then ask dispatch, which therefore takes its connected path.
    self->requireConnected(env);
    return self->dispatch(kGetConnectedProxyType, nullptr, 0);
}

bool NetConnectionObject::usingTLSGet(NetConnectionObject* self, razuvez::MethodEnv* env)
{
    self->requireConnected(env);
    return self->dispatch(kGetUsingTLS, nullptr, 0) == razuvez::trueAtom;
}

Atom NetConnectionObject::protocolGet(NetConnectionObject* self, razuvez::MethodEnv* env)
{
    self->requireConnected(env);
    const Atom name = self->dispatch(kGetProtocol, nullptr, 0);
    // A connection without a protocol name gives undefined in dispatch, which scripts see as null
    // here.
    return razuvez::isStringAtom(name) ? name : razuvez::nullObjectAtom;
}

Atom NetConnectionObject::nearIDGet(NetConnectionObject* self, razuvez::MethodEnv* env)
{
    self->requireConnected(env);
    return self->dispatch(kGetNearID, nullptr, 0);
}

Atom NetConnectionObject::farIDGet(NetConnectionObject* self, razuvez::MethodEnv* env)
{
    self->requireConnected(env);
    return self->dispatch(kGetFarID, nullptr, 0);
}

Atom NetConnectionObject::nearNonceGet(NetConnectionObject* self, razuvez::MethodEnv* env)
{
    self->requireConnected(env);
    return self->dispatch(kGetNearNonce, nullptr, 0);
}

Atom NetConnectionObject::farNonceGet(NetConnectionObject* self, razuvez::MethodEnv* env)
{
    self->requireConnected(env);
    return self->dispatch(kGetFarNonce, nullptr, 0);
}

uint32_t NetConnectionObject::maxPeerConnectionsGet(NetConnectionObject* self, razuvez::MethodEnv*)
{
    return self->m_maxPeerConnections;
}

void NetConnectionObject::maxPeerConnectionsSet(NetConnectionObject* self, uint32_t count, razuvez::MethodEnv*)
{
    self->m_maxPeerConnections = count;
}

Atom NetConnectionObject::unconnectedPeerStreamsGet(NetConnectionObject* self, razuvez::MethodEnv* env)
{
    self->requireConnected(env);
    // Scripts get a new array, so changing it leaves the kept one alone. Empty places are closed
    // up: a, null, b is answered as a, b.
    razuvez::ArrayObject* kept = self->m_unconnectedPeerStreams->asArrayObject();
    razuvez::ArrayObject* answer = razuvez::ArrayClass::of(env->toplevel())->newArray(0);
    const uint32_t length = kept ? kept->getLength() : 0;
    for (uint32_t i = 0, next = 0; i < length; ++i) {
        const Atom stream = kept->getByIndex(i);
        if (!razuvez::isNullOrUndefined(stream))
            answer->setByIndex(next++, stream);
    }
    return answer->toAtom();
}

double NetConnectionObject::httpIdleTimeoutGet(NetConnectionObject* self, razuvez::MethodEnv*)
{
    return self->m_httpIdleTimeout;
}

void NetConnectionObject::setHttpIdleTimeout(NetConnectionObject* self, double value, razuvez::MethodEnv*)
{
    self->m_httpIdleTimeout = value;
}

// ---- What the core asks ---------------------------------------------------------------------

PlayerToplevel* NetConnectionObject::clientToplevel()
{
    PlayerToplevel* toplevel = PlayerToplevel::from(this->toplevel());
    // Null tells connectCore that the player is gone.
    return toplevel->playerCore()->player() ? toplevel : nullptr;
}

int32_t NetConnectionObject::clientContentVersion()
{
    // Needs a player; connectCore makes no core without one.
    return PlayerToplevel::from(toplevel())->playerCore()->player()->currentSwfVersion();
}

std::string NetConnectionObject::clientMovieUrl()
{
    const PlayerMovie* movie = PlayerToplevel::from(toplevel())->ownerMovie();
    // A missing movie or URL gives an empty text, never null.
    return movie && movie->url() ? movie->url() : "";
}

std::string NetConnectionObject::clientPlayerVersion() { return PlayerCapabilities::kVersionText; }

RtmpSetting NetConnectionObject::clientSetting(const char* name)
{
    // A name that is not known, or a TURN proxy that is not configured, returns this untouched
    // setting. Names are compared without regard to case.
    RtmpSetting setting;
    if (strcasecmp(name, "proxyType") == 0) {
        setting.kind = RtmpSetting::Kind::String;
        setting.text = m_proxyType;
    } else if (strcasecmp(name, "contentType") == 0) {
        // Every connection's tunnel posts carry the protocol's own type.
        setting.kind = RtmpSetting::Kind::String;
        setting.text = RtmptTunnel::kContentType;
    } else if (strcasecmp(name, "RTMFPTURNProxy") == 0) {
        const PlatformGlobals* globals = PlayerToplevel::from(toplevel())->playerCore()->player()->globals();
        if (globals && !globals->settings.rtmfpTurnProxy.empty()) {
            setting.kind = RtmpSetting::Kind::String;
            setting.text = globals->settings.rtmfpTurnProxy;
        }
    }
    return setting;
}

Atom NetConnectionObject::statusInfo(razuvez::Toplevel* toplevel, const NetConnectionStatus& status)
{
    // A status that brings its own info object is passed on unchanged, and its code, level and
    // description are not added to it.
    if (isObject(status.info))
        return status.info;
    razuvez::VmObject* objectClass = toplevel->builtinClass(razuvez::Toplevel::kObjectClassId);
    // The first entry is the receiver's place and is not counted, hence the 0 for a constructor
    // without arguments.
    Atom argv[1] = {objectClass->toAtom()};
    const Atom info = objectClass->construct(0, argv);
    razuvez::VmCore* core = toplevel->core();
    toplevel->setPublicProperty(info, core->internLatin1("code"), textOf(toplevel, status.code)->toAtom());
    toplevel->setPublicProperty(info, core->internLatin1("level"), textOf(toplevel, status.level)->toAtom());
    // The description is optional: without one the property is not set at all, not even to null.
    if (status.description)
        toplevel->setPublicProperty(info, core->internLatin1("description"),
                                    textOf(toplevel, status.description)->toAtom());
    return info;
}

bool NetConnectionObject::dispatchNetStatus(const NetConnectionStatus& status)
{
    bool prevented = false;
    // The info object is built inside the reported call too, so that an error raised while making
    // it is handled in the same way as one from the event.
    EventRaising::reported(this, [&] {
        razuvez::Toplevel* toplevel = this->toplevel();
        const Atom info = statusInfo(toplevel, status);
        prevented = EventRaising::dispatchNetStatusEvent(this, toplevel->core()->internLatin1("netStatus"), false,
                                                         false, info);
    });
    return prevented;
}

// A server's call goes to the client; a "close" the client does not
// handle closes the connection itself.
bool NetConnectionObject::callClientMethod(razuvez::String* received, const Atom* arguments, int32_t count, Atom& result)
{
    razuvez::String* name = toplevel()->core()->internStringObject(received);
    const Atom target = clientOrSelf();
    if (callMethod(this, target, name, arguments, count, result))
        return true;
    // Reached both when the client has no such method and when the method raised, since callMethod
    // answers false for each. If the client is the connection itself, its own close was just tried
    // and is not called a second time. The name matches in any case, so "Close" counts too.
    if (target != toAtom() && utf8Of(name).size() == 5 && strcasecmp(utf8Of(name).c_str(), "close") == 0) {
        Atom ignored = razuvez::undefinedAtom;
        // Goes through the script-visible close, so a subclass that overrides it is respected. The
        // server's arguments and the method's answer are dropped.
        return callMethod(this, toAtom(), toplevel()->core()->internLatin1("close"), nullptr, 0, ignored);
    }
    return false;
}

bool NetConnectionObject::clientHasProperty(razuvez::String* name)
{
    return toplevel()->hasProperty(toplevel()->core()->internStringObject(name)->toAtom(), clientOrSelf());
}

bool NetConnectionObject::callMethod(EventDispatcherObject* reporter, Atom target, razuvez::String* name,
                                     const Atom* arguments, int32_t count, Atom& result)
{
    // Set first, so a false answer always leaves undefined in result. False means that the method
    // was missing or raised; an error in it does not reach the caller but becomes an asyncError
    // event on the reporter.
    result = razuvez::undefinedAtom;
    razuvez::Toplevel* toplevel = reporter->toplevel();
    PlayerVmCore* core = PlayerToplevel::from(toplevel)->playerCore();
    // The values stay alive in the caller's frame while the method runs.
    std::vector<Atom> argv(size_t(count) + 1);
    argv[0] = target;
    for (int32_t i = 0; i < count; ++i)
        argv[size_t(i) + 1] = arguments[i];
    volatile Atom answer = razuvez::undefinedAtom;
    razuvez::TryFrame frame;
    // Each way out has to leave the frame again before returning, since the core would otherwise
    // keep a jump target in a frame that is gone. argv is built before the setjmp, so it is still
    // destroyed normally after a raise.
    frame.enter(core);
    if (setjmp(frame.jmpbuf()) == 0) {
        // The lookup is inside the protected part because a getter is script as well and may
        // raise.
        const Atom function = toplevel->getPublicProperty(target, name);
        if (!isObject(function)) {
            frame.leave();
            return false;
        }
        // count leaves out the receiver in argv[0].
        answer = razuvez::atomObject(function)->call(count, argv.data());
        frame.leave();
        result = answer;
        return true;
    }
    razuvez::ExceptionRecord* record = core->currentException();
    frame.resumeInCatch();
    frame.leave();
    // Comes after the frame is left, so this frame no longer catches errors while the event is
    // dispatched.
    EventRaising::dispatchAsyncErrorEvent(reporter, core->internCString("asyncError"), false, false, 2095, name,
                                          record->value());
    return false;
}

bool NetConnectionObject::callResponder(Atom responder, bool isResult, Atom value)
{
    // The class check is what makes the cast below valid; any other value, null included, is
    // answered with false.
    if (!isApiInstance(responder, classes::zephyl_net_Responder, toplevel()))
        return false;
    auto* object = static_cast<ResponderObject*>(razuvez::atomObject(responder));
    return ResponderObject::invokeResponderCallback(object, isResult ? object->resultFunction() : object->statusFunction(),
                                                   value);
}

} // namespace coreplayer::api
