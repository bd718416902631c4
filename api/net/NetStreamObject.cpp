/*
 * Backs a script's stream object: the natives check arguments and state, raise numbered script
 * errors and pass the work to the NetStreamCore that ctor makes on a connected connection. Script
 * reaches that core through named natives or through numbered selectors, which meet in dispatch.
 * In the other direction the core calls the object through the client methods near the end, which
 * turn statuses and data into events or calls of the script's client. The object owns both the
 * core and a collector root on itself. Without a core, requireStream raises 2154, while the
 * lenient natives answer false or do nothing.
 */
#include "api/net/NetStreamObject.h"

#include <cmath>
#include <csetjmp>
#include <strings.h>

#include "api/ApiIndices.h"
#include "api/events/EventRaising.h"
#include "api/library/ApiScriptSupport.h"
#include "api/media/SoundTransformConversion.h"
#include "api/net/NetConnectionClass.h"
#include "api/net/NetConnectionObject.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/core/vm/SecurityRefusal.h"
#include "player/net/connection/ConnectUrl.h"
#include "player/net/connection/NetConnection.h"
#include "player/net/connection/NetConnectionClient.h"
#include "player/net/security/SecurityContext.h"
#include "player/net/stream/NetStreamCore.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/builtins/bytes/ByteArray.h"
#include "vm/builtins/bytes/ByteArrayObject.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/exec/DispatchTable.h"
#include "vm/gc/GC.h"
#include "vm/gc/WriteBarrier.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using Core = NetStreamCore;

constexpr int32_t kUrlAccessAllowed = 1;
constexpr int32_t kMaxPlayArguments = 4;
// The log category that logsStatistics asks about and writeStatistics writes to; the two must
// agree.
constexpr int32_t kStatisticsCategory = 1;
// Serial numbers stay within what a script number holds exactly.
constexpr int64_t kSerialLimit = int64_t(1) << 53;

int64_t g_nextSerial = 0;

// Null and empty text both give an empty string, so a caller that must tell them apart tests the
// pointer itself. The text passes through c_str() and therefore ends at its first zero byte.
std::string utf8Of(razuvez::String* text) { return text ? razuvez::StringUtf8View(text).c_str() : std::string(); }

// Null can carry an object's tag, so isObjectAtom alone would let it through.
bool isObject(Atom value) { return razuvez::isObjectAtom(value) && !razuvez::isNull(value); }

// Must not return: callers go straight on to use what they have just tested, as requireStream does
// with *m_core. The errorClass index picks one of the toplevel's builtin classes, and the texts go
// with the error's id into the message.
[[noreturn]] void raise(razuvez::MethodEnv* env, uint32_t errorClass, int32_t id,
                        std::initializer_list<razuvez::String*> texts = {})
{
    PlayerToplevel* toplevel = PlayerToplevel::from(env->toplevel());
    toplevel->playerCore()->throwFormattedError(toplevel->builtinClass(errorClass), id, texts);
}

Atom number(razuvez::VmCore* core, double value) { return core->atomFromDouble(value); }

} // namespace

// A root that keeps its object alive while the object owns the root through m_hold. As long as the
// root exists a collection cannot end the object, so the loop has to be broken by resetting
// m_hold, which connectionGone does.
NetStreamObject::Hold::Hold(NetStreamObject& object) : GCRoot(object.gc(), Tracing::Exact), m_object(object) {}

bool NetStreamObject::Hold::gcTrace(TVgc::GC* gc, size_t)
{
    gc->markReference(&m_object);
    return false;
}

NetStreamObject::NetStreamObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate)
    : EventDispatcherObject(dispatchTable, delegate)
{
    m_serial = g_nextSerial;
    // Serials start at 0 and are shared by all stream objects. The last one handed out before the
    // wrap is 2^53 - 1 = 9007199254740991; the next object gets 0 again.
    g_nextSerial = g_nextSerial + 1 >= kSerialLimit ? 0 : g_nextSerial + 1;
}

NetStreamObject::~NetStreamObject()
{
    // The order matters. The root goes first, so that nothing marks an object being destroyed. The
    // core was built with a reference to this object as its client, so it is detached before it is
    // destroyed. The counted slots and the atoms are released last, when no core is left to ask
    // for them.
    m_hold.reset();
    if (m_core)
        m_core->detachClient();
    m_core.reset();
    TVgc::GC::clearRCSlot(&m_client);
    TVgc::GC::clearRCSlot(&m_peerStreams);
    razuvez::clearAtomSlot(&m_metaData);
    razuvez::clearAtomSlot(&m_xmpData);
}

razuvez::VmObject* NetStreamObject::createInstance(razuvez::ClassClosure* classObject)
{
    NetStreamObject* object = newNative<NetStreamObject>(classObject);
    razuvez::ArrayObject* streams = razuvez::ArrayClass::of(classObject->toplevel())->newArray(0);
    // The array is stored through the barrier because the object is already in the collector's
    // care. peerStreamsGet uses m_peerStreams without a null test and relies on this step.
    TVgc::GC::writeBarrierRC(object->gc(), object, &object->m_peerStreams, streams);
    return object;
}

// Marks the object's own collected references after those of the base class. A new collected
// member has to be added here and released in the destructor; the core belongs to m_core and is
// not marked.
bool NetStreamObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    EventDispatcherObject::gcTrace(gc, cursor);
    gc->markReference(m_client);
    gc->markReference(m_peerStreams);
    gc->markAtom(m_metaData);
    gc->markAtom(m_xmpData);
    return false;
}

NetStreamCore& NetStreamObject::requireStream(razuvez::MethodEnv* env) const
{
    if (!m_core)
        raise(env, razuvez::Toplevel::kErrorClass, kErrInvalidStream);
    return *m_core;
}

Atom NetStreamObject::clientOrSelf() const { return m_client ? m_client->toAtom() : toAtom(); }

// ---- Construction ---------------------------------------------------------------------

void NetStreamObject::ctor(NetStreamObject* self, razuvez::VmObject* connection, razuvez::String* peerId,
                           razuvez::MethodEnv* env)
{
    // The checks run in a fixed order: a null connection gives 2007 whatever the peer is, and an
    // object that is no NetConnection gives the same 2126 as a connection that is not connected.
    if (!connection)
        raise(env, razuvez::Toplevel::kTypeErrorClass, kErrNullParameter, {env->core()->internLatin1("connection")});
    NetConnectionObject* owner = NetConnectionObject::fromAtom(connection->toAtom());
    NetConnection* connectionCore = owner ? owner->core() : nullptr;
    if (!connectionCore || !connectionCore->isConnected())
        raise(env, razuvez::Toplevel::kArgumentErrorClass, kErrNotConnected);
    // Connections here reach servers only, never a peer-to-peer network:
    // a stream takes no peer but "connectToZMS".
    if (peerId && utf8Of(peerId) != "connectToZMS")
        raise(env, razuvez::Toplevel::kArgumentErrorClass, kErrConnectFailed, {peerId});
    // A second constructor call goes through the checks again but keeps the first core, so
    // references already held to it stay good.
    if (self->m_core)
        return;
    const std::string peer = utf8Of(peerId);
    // The core gets a null pointer when no peer was named; otherwise the text can only be
    // "connectToZMS" here.
    self->m_core = std::make_unique<NetStreamCore>(*connectionCore, *self, peerId ? &peer : nullptr);
    self->m_hold = std::make_unique<Hold>(*self);
    // The id is asked for last, once m_core is set and the root holds the object, because the
    // request is given the core itself. A local connection has no id to ask for.
    if (connectionCore->isServerConnection())
        connectionCore->requestStreamId(*self->m_core);
}

void NetStreamObject::dispose(NetStreamObject* self, razuvez::MethodEnv* env)
{
    // The core is closed but m_core stays set, so requireStream still succeeds after a dispose.
    // That is why m_disposed exists: generatingStream tests it to refuse bytes and actions. With
    // no core the error leaves the flag false.
    self->requireStream(env).closeAndReset();
    self->m_disposed = true;
}

// ---- Playing --------------------------------------------------------------------------

void NetStreamObject::checkLocalName(razuvez::String* name, bool asFunctionCheck, razuvez::MethodEnv* env)
{
    const std::string url = utf8Of(name);
    // play asks for this test and play2 does not. It comes before the access check, so such a name
    // gives 2157 whatever the access answer would have been.
    if (asFunctionCheck && ConnectUrl::isAsFunction(url))
        raise(env, PlayerToplevel::kSecurityErrorClass, kErrAsFunction, {name});
    PlayerToplevel* toplevel = PlayerToplevel::from(env->toplevel());
    SecurityContext* context = toplevel->currentSecurityContext();
    CorePlayer* player = toplevel->playerCore()->player();
    const int32_t access = player->checkUrlAccess(url.c_str(), context, CorePlayer::kAccessData, false);
    if (access == kUrlAccessAllowed)
        return;
    // The context may be null, in which case the refusal names an empty caller.
    const char* callerUrl = context ? context->rootUrlRecord().url().text() : "";
    const SecurityRefusal refused =
        SecurityRefusal::of(toplevel->playerCore(), access, "NetStream.play", callerUrl, url.c_str());
    // A refusal with error id 0 raises nothing, and the method returns as it does for an allowed
    // name.
    if (refused.errorId != 0)
        raise(env, PlayerToplevel::kSecurityErrorClass, refused.errorId,
              {refused.texts[0], refused.texts[1], refused.texts[2]});
}

void NetStreamObject::play(NetStreamObject* self, const Atom* arguments, int32_t count, razuvez::MethodEnv* env)
{
    razuvez::VmCore* core = env->core();
    if (count < 1)
        raise(env, razuvez::Toplevel::kArgumentErrorClass, kErrTooFewArguments,
              {core->internLatin1("0"), core->internLatin1("1")});
    // The conversion comes before the stream is required, so a toString of the script's may run
    // even when 2154 follows. The result serves the local check alone; the core is sent the
    // argument as it was given.
    razuvez::String* name = core->convertToString(arguments[0]);
    NetStreamCore& stream = self->requireStream(env);
    NetConnection* connection = stream.connection();
    if (!connection)
        return;
    if (connection->isLocal()) {
        PlayerToplevel* toplevel = PlayerToplevel::from(env->toplevel());
        const int32_t version = toplevel->playerCore()->player()->currentSwfVersion();
        // From content version 10 on, a first argument that is not a string skips the name check,
        // so play(null) can start data generation. Below version 10 the check is made on whatever
        // text the argument converts to, "null" in that case.
        if (version < kPlayOptionsVersion || razuvez::isStringAtom(arguments[0]))
            self->checkLocalName(name, true, env);
    }
    // On the stack, where the collector finds the numbers made here.
    Atom sent[kMaxPlayArguments];
    // Arguments after the fourth are dropped, and only the filled part of the array is passed on.
    const int32_t used = std::min(count, kMaxPlayArguments);
    // The second and third arguments go from seconds to milliseconds: play("a", 2.5, 10) sends
    // "a", 2500, 10000. Negative values scale too, so -2 is sent as -2000. An undefined value
    // becomes NaN and stays NaN. The first and fourth arguments pass unchanged.
    for (int32_t i = 0; i < used; ++i)
        sent[i] = (i == 1 || i == 2) ? number(core, core->convertToNumber(arguments[i]) * 1000) : arguments[i];
    // The null object stands in the place where the kCall selector passes a responder, so the
    // command has none.
    stream.call(core->internLatin1("play"), razuvez::nullObjectAtom, sent, used);
}

void NetStreamObject::play2(NetStreamObject* self, razuvez::VmObject* options, razuvez::MethodEnv* env)
{
    razuvez::VmCore* core = env->core();
    // Missing options are reported as too few arguments, 2001, and not as the null parameter error
    // 2007.
    if (!options)
        raise(env, razuvez::Toplevel::kArgumentErrorClass, kErrTooFewArguments,
              {core->internLatin1("0"), core->internLatin1("1")});
    razuvez::Toplevel* toplevel = env->toplevel();
    // Both properties are read before the stream is required, so getters on the options run first,
    // and an unusable name returns silently even where the stream would have raised 2154.
    const Atom name = toplevel->getPublicProperty(options->toAtom(), core->internLatin1("streamName"));
    const Atom transition = toplevel->getPublicProperty(options->toAtom(), core->internLatin1("transition"));
    const bool stop = razuvez::isStringAtom(transition)
                      && strcasecmp(utf8Of(razuvez::atomString(transition)).c_str(), "stop") == 0;
    bool enforced = true;
    // A "stop" in any letter case needs only a name that is neither null nor undefined, and goes
    // without the local name check. Any other transition, a missing one included, needs a name
    // that is a string; otherwise the call ends without an error.
    if (stop) {
        if (razuvez::isNullOrUndefined(name))
            return;
        enforced = false;
    } else if (!razuvez::isStringAtom(name)) {
        return;
    }
    NetStreamCore& stream = self->requireStream(env);
    NetConnection* connection = stream.connection();
    if (!connection)
        return;
    if (connection->isLocal() && enforced)
        self->checkLocalName(core->convertToString(name), false, env);
    // The core receives the options object itself, not the name and transition read above, so it
    // does its own reading of them.
    Atom sent[1] = {options->toAtom()};
    stream.call(core->internLatin1("play2"), razuvez::nullObjectAtom, sent, 1);
}

void NetStreamObject::preloadEmbeddedData(NetStreamObject* self, razuvez::VmObject* options, razuvez::MethodEnv* env)
{
    razuvez::VmCore* core = env->core();
    if (!options)
        raise(env, razuvez::Toplevel::kArgumentErrorClass, kErrTooFewArguments,
              {core->internLatin1("0"), core->internLatin1("1")});
    NetStreamCore& stream = self->requireStream(env);
    NetConnection* connection = stream.connection();
    if (!connection)
        return;
    // The reverse of a server command: a connection that is not local raises 2037. A stream that
    // has lost its connection has already returned without an error.
    if (!connection->isLocal())
        raise(env, razuvez::Toplevel::kErrorClass, kErrWrongSequence);
    Atom sent[1] = {options->toAtom()};
    stream.call(core->internLatin1("loadMetadata"), razuvez::nullObjectAtom, sent, 1);
}

// ---- Properties -----------------------------------------------------------------------

Atom NetStreamObject::infoGet(NetStreamObject* self, razuvez::MethodEnv* env)
{
    NetStreamCore& stream = self->requireStream(env);
    // Undefined marks a cache not yet filled. The first read stores what the core has kept and
    // later reads reuse it until clearInfoCaches sets undefined again. If the core itself answers
    // undefined, the next read asks again.
    if (self->m_metaData == razuvez::undefinedAtom)
        razuvez::storeAtomWithBarrier(self->gc(), self, &self->m_metaData, stream.keptMetadata());
    if (self->m_xmpData == razuvez::undefinedAtom)
        razuvez::storeAtomWithBarrier(self->gc(), self, &self->m_xmpData, stream.keptXmpData());
    const NetStreamCore::InfoFigures f = stream.infoFigures();
    razuvez::VmCore* core = env->core();
    razuvez::VmObject* infoClass = PlayerToplevel::from(env->toplevel())->apiClass(classes::zephyl_net_NetStreamInfo);
    // The conditional yields a string of its own in both cases, and the reference keeps it alive
    // to the end of the method.
    const std::string& uri = stream.connection() ? stream.connection()->uri() : std::string();
    const std::string& name = stream.playingName();
    Atom argv[] = {
        infoClass->toAtom(),
        number(core, f.currentBytesPerSecond), number(core, f.byteCount), number(core, f.maxBytesPerSecond),
        number(core, f.audioBytesPerSecond), number(core, f.audioByteCount), number(core, f.videoBytesPerSecond),
        number(core, f.videoByteCount), number(core, f.dataBytesPerSecond), number(core, f.dataByteCount),
        number(core, f.playbackBytesPerSecond), number(core, f.droppedFrames), number(core, f.audioBufferByteLength),
        number(core, f.videoBufferByteLength), number(core, f.dataBufferByteLength), number(core, f.audioBufferLength),
        number(core, f.videoBufferLength), number(core, f.dataBufferLength), number(core, f.srtt),
        number(core, f.audioLossRate), number(core, f.videoLossRate), self->m_metaData, self->m_xmpData,
        name.empty() ? razuvez::nullObjectAtom : core->newStringFromUtf8(name.data(), int32_t(name.size()))->toAtom(),
        uri.empty() ? razuvez::nullObjectAtom : core->newStringFromUtf8(uri.data(), int32_t(uri.size()))->toAtom(),
        // Every stream here comes from a server: none is played locally.
        razuvez::trueAtom,
    };
    // The first entry is the class as receiver and does not count as an argument: the array has 26
    // entries, so 25 are passed. They are matched by position, so their order has to follow the
    // info class's constructor.
    return infoClass->construct(int32_t(std::size(argv)) - 1, argv);
}

Atom NetStreamObject::soundTransformGet(NetStreamObject* self, razuvez::MethodEnv* env)
{
    PlayerToplevel* toplevel = PlayerToplevel::from(env->toplevel());
    const Atom transform = newSoundTransform(toplevel, SoundXform());
    self->requireStream(env);
    return transform;
}

void NetStreamObject::soundTransformSet(NetStreamObject* self, razuvez::VmObject* transform, razuvez::MethodEnv* env)
{
    // Null is ignored before the stream is looked at, so it raises nothing even without a core.
    if (!transform)
        return;
    NetStreamCore& stream = self->requireStream(env);
    stream.setSoundTransform(soundXformFromTransform(PlayerToplevel::from(env->toplevel()), transform->toAtom()));
}

bool NetStreamObject::checkPolicyFileGet(NetStreamObject* self, razuvez::MethodEnv*)
{
    // Lenient in both directions: without a core this reads false, and the setter drops the value
    // instead of raising 2154.
    return self->m_core && self->m_core->checkPolicyFile();
}

void NetStreamObject::checkPolicyFileSet(NetStreamObject* self, bool state, razuvez::MethodEnv*)
{
    if (self->m_core)
        self->m_core->setCheckPolicyFile(state);
}

uint32_t NetStreamObject::objectEncodingGet(NetStreamObject* self, razuvez::MethodEnv* env)
{
    NetStreamCore& stream = self->requireStream(env);
    // A stream can have a core and no connection; it then reports the class's default encoding.
    if (stream.connection())
        return stream.connection()->objectEncoding();
    return NetConnectionClass::of(env->toplevel())->defaultEncoding();
}

Atom NetStreamObject::clientGet(NetStreamObject* self, razuvez::MethodEnv*) { return self->clientOrSelf(); }

void NetStreamObject::clientSet(NetStreamObject* self, Atom client, razuvez::MethodEnv* env)
{
    // Null, undefined and primitive values are refused, so script cannot clear the client with
    // null; it gets the default back by assigning the stream itself.
    if (!isObject(client))
        raise(env, razuvez::Toplevel::kTypeErrorClass, kErrInvalidParameter);
    razuvez::VmObject* object = razuvez::atomObject(client);
    // The stream as its own client is stored as null. A counted reference to itself would keep its
    // count from reaching zero, and clientOrSelf turns null back into the object.
    TVgc::GC::writeBarrierRC(self->gc(), self, &self->m_client, object == self ? nullptr : object);
}

// The reliability flags read false once the stream has no core.
bool NetStreamObject::audioReliableGet(NetStreamObject* self, razuvez::MethodEnv*)
{
    // The values 1, 2 and 4 select audio, video and data in reliable and setReliable; each getter
    // must use the same value as its setter.
    return self->m_core && self->m_core->reliable(1);
}

void NetStreamObject::audioReliableSet(NetStreamObject* self, bool reliable, razuvez::MethodEnv* env)
{
    // Unlike the getter, the setter raises 2154 without a core, so a lost setting does not pass
    // unnoticed.
    self->requireStream(env).setReliable(1, reliable);
}

bool NetStreamObject::videoReliableGet(NetStreamObject* self, razuvez::MethodEnv*)
{
    return self->m_core && self->m_core->reliable(2);
}

void NetStreamObject::videoReliableSet(NetStreamObject* self, bool reliable, razuvez::MethodEnv* env)
{
    self->requireStream(env).setReliable(2, reliable);
}

bool NetStreamObject::dataReliableGet(NetStreamObject* self, razuvez::MethodEnv*)
{
    return self->m_core && self->m_core->reliable(4);
}

void NetStreamObject::dataReliableSet(NetStreamObject* self, bool reliable, razuvez::MethodEnv* env)
{
    self->requireStream(env).setReliable(4, reliable);
}

bool NetStreamObject::useHardwareDecoderGet(NetStreamObject* self, razuvez::MethodEnv*)
{
    return self->m_core && self->m_core->useHardwareDecoder();
}

void NetStreamObject::useHardwareDecoderSet(NetStreamObject* self, bool value, razuvez::MethodEnv* env)
{
    NetStreamCore& stream = self->requireStream(env);
    // The core decides whether the decoder may still be changed; when it may not, 2037 is raised
    // and the old setting stays.
    if (!stream.hardwareDecoderSwitchable())
        raise(env, razuvez::Toplevel::kErrorClass, kErrWrongSequence);
    stream.setUseHardwareDecoder(value);
}

// A live audio play-out is the playback engine's; without one the jitter
// buffer is off and a setting has nothing to go to.
bool NetStreamObject::useJitterBufferGet(NetStreamObject* self, razuvez::MethodEnv* env)
{
    self->requireStream(env);
    return false;
}

void NetStreamObject::useJitterBufferSet(NetStreamObject* self, bool, razuvez::MethodEnv* env)
{
    self->requireStream(env);
}

namespace {

// *connection connected*: a stream whose connection is connected.
NetStreamCore& connectedStream(NetStreamCore* core, razuvez::MethodEnv* env)
{
    if (!core)
        raise(env, razuvez::Toplevel::kErrorClass, NetStreamObject::kErrInvalidStream);
    // A missing connection and one that is no longer connected give the same 2126. The missing
    // core is tested first, so 2154 wins over it.
    if (!core->connection() || !core->connection()->isConnected())
        raise(env, razuvez::Toplevel::kArgumentErrorClass, NetStreamObject::kErrNotConnected);
    return *core;
}

Atom textOrNull(razuvez::VmCore* core, const std::string& text)
{
    // Empty text reaches script as null, never as an empty string.
    return text.empty() ? razuvez::nullObjectAtom : core->newStringFromUtf8(text.data(), int32_t(text.size()))->toAtom();
}

} // namespace

// A server stream has no peer: its far id is its peer text, and the nonces
// come from a peer session, which connections here never have.
Atom NetStreamObject::farIDGet(NetStreamObject* self, razuvez::MethodEnv* env)
{
    return textOrNull(env->core(), connectedStream(self->m_core.get(), env).peerSpec());
}

Atom NetStreamObject::nearNonceGet(NetStreamObject* self, razuvez::MethodEnv* env)
{
    // Called for its errors alone: 2154 without a core, 2126 without a connected connection. The
    // same holds in farNonceGet.
    connectedStream(self->m_core.get(), env);
    return razuvez::nullObjectAtom;
}

Atom NetStreamObject::farNonceGet(NetStreamObject* self, razuvez::MethodEnv* env)
{
    connectedStream(self->m_core.get(), env);
    return razuvez::nullObjectAtom;
}

Atom NetStreamObject::peerStreamsGet(NetStreamObject* self, razuvez::MethodEnv* env)
{
    razuvez::ArrayObject* kept = self->m_peerStreams->asArrayObject();
    razuvez::ArrayObject* answer = razuvez::ArrayClass::of(env->toplevel())->newArray(0);
    const uint32_t length = kept ? kept->getLength() : 0;
    // Copies the kept entries into a new array and closes the gaps: i walks the source, while next
    // moves only when an entry is taken, so [a, null, b] answers [a, b]. Script may change the
    // answer without touching the kept array.
    for (uint32_t i = 0, next = 0; i < length; ++i) {
        const Atom stream = kept->getByIndex(i);
        if (!razuvez::isNullOrUndefined(stream))
            answer->setByIndex(next++, stream);
    }
    return answer->toAtom();
}

Atom NetStreamObject::videoStreamSettingsGet(NetStreamObject*, razuvez::MethodEnv*) { return razuvez::nullObjectAtom; }

void NetStreamObject::videoStreamSettingsSet(NetStreamObject*, razuvez::VmObject*, razuvez::MethodEnv*) {}

// Data generation is the mode of a stream played with a null name on a
// connection to null: the script feeds it FLV bytes. Every other stream
// refuses the bytes and the actions, and a disposed one is no stream.
void NetStreamObject::appendBytesAction(NetStreamObject* self, razuvez::String* action, razuvez::MethodEnv* env)
{
    NetStreamCore& stream = self->generatingStream(env);
    // A null action becomes an empty name, matches nothing and ends in the same 2004 as an unknown
    // one. The names are compared with their exact letter case, unlike the transition in play2.
    const std::string name = action ? utf8Of(action) : std::string();
    if (name == "resetBegin")
        stream.appendBytesAction(NetStreamCore::AppendAction::ResetBegin);
    else if (name == "resetSeek")
        stream.appendBytesAction(NetStreamCore::AppendAction::ResetSeek);
    else if (name == "endSequence")
        stream.appendBytesAction(NetStreamCore::AppendAction::EndSequence);
    else
        raise(env, razuvez::Toplevel::kTypeErrorClass, kErrInvalidParameter);
}

void NetStreamObject::appendBytes(NetStreamObject* self, razuvez::ByteArrayObject* bytes, razuvez::MethodEnv* env)
{
    // The stream's state is tested before the argument, so null bytes on a stream outside data
    // generation give 2004 and not 2007.
    NetStreamCore& stream = self->generatingStream(env);
    if (!bytes)
        raise(env, razuvez::Toplevel::kTypeErrorClass, kErrNullParameter, {env->core()->internLatin1("bytes")});
    // The length of the whole array is passed with its data pointer; the array's read position
    // plays no part here.
    razuvez::ByteArray& array = bytes->byteArray();
    stream.appendBytes(array.dataPointer(), array.length());
}

NetStreamCore& NetStreamObject::generatingStream(razuvez::MethodEnv* env)
{
    // Tested before requireStream, because the core is still there after a dispose and would pass
    // that test.
    if (m_disposed)
        raise(env, razuvez::Toplevel::kErrorClass, kErrInvalidStream);
    NetStreamCore& stream = requireStream(env);
    if (!stream.dataGeneration())
        raise(env, razuvez::Toplevel::kTypeErrorClass, kErrInvalidParameter);
    return stream;
}

// ---- Selectors ------------------------------------------------------------------------

Atom NetStreamObject::invoke(NetStreamObject* self, uint32_t index, const Atom* arguments, int32_t count,
                             razuvez::MethodEnv*)
{
    return self->dispatch(index, arguments, count);
}

Atom NetStreamObject::invokeWithArgsArray(NetStreamObject* self, uint32_t index, razuvez::ArrayObject* arguments,
                                          razuvez::MethodEnv* env)
{
    // Turns the array into the pointer and count that dispatch takes, so both ways of calling
    // share one set of selectors. The vector has to live until dispatch returns.
    const std::vector<Atom> copied = arrayArguments(arguments, env);
    return self->dispatch(index, copied.data(), int32_t(copied.size()));
}

Atom NetStreamObject::dispatch(uint32_t index, const Atom* arguments, int32_t count)
{
    razuvez::VmCore* core = toplevel()->core();
    NetStreamCore* stream = m_core.get();
    // A missing argument reads as 0, so a selector that must tell a missing value from 0 has to
    // test count itself, as kSetBufferTime does.
    auto numberArgument = [&](int32_t i) { return count > i ? core->convertToNumber(arguments[i]) : 0.0; };
    // Getters answer 0 (or false) without a stream.
    auto seconds = [&](uint32_t ms) { return number(core, double(ms) / 1000); };
    // Selectors stay harmless without a core and raise nothing. Apart from the two boolean getters
    // the answer depends on the selector's number: from kGetTime upwards it is 0, below it
    // undefined. A new selector's place in that numbering therefore sets its answer here.
    if (!stream) {
        switch (index) {
        case Core::kGetCheckPolicyFile:
        case Core::kGetInBufferSeek:
            return razuvez::falseAtom;
        default:
            return index >= Core::kGetTime ? razuvez::intAtom(0) : razuvez::undefinedAtom;
        }
    }
    switch (index) {
    case Core::kClose:
        stream->requestClose();
        break;
    case Core::kSend:
        stream->send(arguments, count);
        break;
    // Without an argument the buffer time stays as it is. The other time setters below pass 0 on
    // in that case.
    case Core::kSetBufferTime:
        if (count > 0)
            stream->setBufferTime(numberArgument(0));
        break;
    case Core::kGetCheckPolicyFile:
        return razuvez::booleanAtom(stream->checkPolicyFile());
    case Core::kSetCheckPolicyFile:
        stream->setCheckPolicyFile(count > 0 && core->convertToBoolean(arguments[0]));
        break;
    // The first argument, the stream, is skipped. With five arguments the command gets the last
    // two, starting at index 3. With two there is no responder, and the bounds give a count of 0
    // with a pointer just past the end. A command name that is not a string makes the call do
    // nothing.
    case Core::kCall:
        // The stream, the command's name, the responder, its arguments.
        if (count >= 2 && razuvez::isStringAtom(arguments[1]))
            stream->call(razuvez::atomString(arguments[1]), count > 2 ? arguments[2] : razuvez::nullObjectAtom,
                         arguments + std::min(count, 3), std::max(count - 3, 0));
        break;
    case Core::kGetTime:
        return number(core, stream->timeSeconds());
    case Core::kGetCurrentFps:
        return number(core, stream->currentFps());
    case Core::kGetBufferTime:
        // The core keeps whole milliseconds and script sees seconds: 1500 answers 1.5. The
        // division is done in double, so the fraction is not lost.
        return seconds(stream->bufferTimeMs());
    case Core::kGetBufferLength:
        return seconds(stream->bufferLengthMs());
    case Core::kGetLiveDelay:
    case Core::kGetBytesLoaded:
    case Core::kGetBytesTotal:
    case Core::kGetBackBufferLength:
        // The playback engine's and a file playback's figures.
        return razuvez::intAtom(0);
    case Core::kGetTotalFrames:
        return number(core, stream->decodedFrames());
    case Core::kGetVideoCodecID:
        return number(core, stream->videoCodecId());
    case Core::kGetAudioCodecID:
        return number(core, stream->audioCodecId());
    case Core::kGetMaxPauseBufferTime:
        return seconds(stream->maxPauseBufferTimeMs());
    case Core::kSetMaxPauseBufferTime:
        stream->setMaxPauseBufferTime(numberArgument(0));
        break;
    case Core::kGetBufferTimeMax:
        return seconds(stream->bufferTimeMaxMs());
    case Core::kSetBufferTimeMax:
        stream->setBufferTimeMax(numberArgument(0));
        break;
    case Core::kGetBackBufferTime:
        return seconds(stream->backBufferTimeMs());
    case Core::kSetBackBufferTime:
        stream->setBackBufferTime(numberArgument(0));
        break;
    case Core::kGetInBufferSeek:
        return razuvez::booleanAtom(stream->inBufferSeekActive());
    // A missing argument counts as false and switches the mode off.
    case Core::kSetInBufferSeek:
        stream->setInBufferSeek(count > 0 && core->convertToBoolean(arguments[0]));
        break;
    default:
        break;
    }
    return razuvez::undefinedAtom;
}

// ---- What the core asks -------------------------------------------------------------------

PlayerToplevel* NetStreamObject::streamToplevel()
{
    PlayerToplevel* toplevel = PlayerToplevel::from(this->toplevel());
    // Null tells the core that the player is gone. The other methods here that use the player for
    // logging test for the same case.
    return toplevel->playerCore()->player() ? toplevel : nullptr;
}

int32_t NetStreamObject::streamContentVersion()
{
    // Reads through the player without a test, so it may be called only while streamToplevel
    // answers non-null.
    return PlayerToplevel::from(toplevel())->playerCore()->player()->currentSwfVersion();
}

bool NetStreamObject::dispatchStreamStatus(const NetConnectionStatus& status)
{
    // Written from inside the lambda through a reference. It stays false unless the dispatch
    // completes and answers true.
    bool prevented = false;
    EventRaising::reported(this, [&] {
        razuvez::Toplevel* toplevel = this->toplevel();
        const Atom info = NetConnectionObject::statusInfo(toplevel, status);
        prevented = EventRaising::dispatchNetStatusEvent(this, toplevel->core()->internLatin1("netStatus"), false,
                                                         false, info);
    });
    return prevented;
}

bool NetStreamObject::callStreamClient(razuvez::String* received, const Atom* arguments, int32_t count, Atom& result)
{
    // The name is interned before the lookup. The method is sought on the script's client, or on
    // this object when none is set, and its value comes back through result.
    razuvez::String* name = toplevel()->core()->internStringObject(received);
    return NetConnectionObject::callMethod(this, clientOrSelf(), name, arguments, count, result);
}

void NetStreamObject::dispatchDataEvent(razuvez::String* handler, const Atom* arguments, int32_t count,
                                        double timestampSeconds)
{
    EventRaising::reported(this, [&] {
        razuvez::Toplevel* toplevel = this->toplevel();
        razuvez::VmCore* core = toplevel->core();
        // The arguments are copied into a script array first, because the event's info outlives
        // this call while the caller's pointer need not. A message "onCue" with two values gives
        // {handler: "onCue", args: [a, b]}.
        razuvez::ArrayObject* args = razuvez::ArrayClass::of(toplevel)->newArray(0);
        for (int32_t i = 0; i < count; ++i)
            args->setByIndex(uint32_t(i), arguments[i]);
        razuvez::VmObject* objectClass = toplevel->builtinClass(razuvez::Toplevel::kObjectClassId);
        // A call without arguments still needs its receiver in the first entry, hence an array of
        // one and a count of 0.
        Atom argv[1] = {objectClass->toAtom()};
        const Atom info = objectClass->construct(0, argv);
        toplevel->setPublicProperty(info, core->internLatin1("handler"), handler->toAtom());
        toplevel->setPublicProperty(info, core->internLatin1("args"), args->toAtom());
        EventRaising::dispatchNetDataEvent(this, core->internLatin1("mediaTypeData"), false, false, info,
                                           timestampSeconds);
    });
}

Atom NetStreamObject::playCompleteInfo() { return newPlayCompleteInfo(toplevel()); }

// Static and given its toplevel, so it can be used without a stream object. Each call makes a new
// object, so a change by one receiver does not reach the next.
Atom NetStreamObject::newPlayCompleteInfo(razuvez::Toplevel* toplevel)
{
    razuvez::VmCore* core = toplevel->core();
    razuvez::VmObject* objectClass = toplevel->builtinClass(razuvez::Toplevel::kObjectClassId);
    Atom argv[1] = {objectClass->toAtom()};
    const Atom info = objectClass->construct(0, argv);
    toplevel->setPublicProperty(info, core->internLatin1("level"), core->internLatin1("status")->toAtom());
    toplevel->setPublicProperty(info, core->internLatin1("code"), core->internLatin1("NetStream.Play.Complete")->toAtom());
    return info;
}

void NetStreamObject::clearInfoCaches()
{
    // Goes back to the value infoGet takes as not yet read, so its next call fetches both from the
    // core. The barrier also releases the old values.
    razuvez::storeAtomWithBarrier(gc(), this, &m_metaData, razuvez::undefinedAtom);
    razuvez::storeAtomWithBarrier(gc(), this, &m_xmpData, razuvez::undefinedAtom);
}

// Pages of 4096 bytes: 256 pages give 1048576. The count becomes a double before the
// multiplication, so a large heap cannot overflow an integer.
double NetStreamObject::heapBytes() { return double(gc()->ownedPages()) * 4096; }

bool NetStreamObject::logsStatistics()
{
    // Either the player or its globals may be missing; both cases answer that nothing is logged.
    CorePlayer* player = PlayerToplevel::from(toplevel())->playerCore()->player();
    return player && player->globals() && player->globals()->logsCategory(kStatisticsCategory);
}

void NetStreamObject::writeStatistics(const std::string& line)
{
    // Does not ask whether the category is switched on; logsStatistics answers that for the
    // caller. Without a player the line is dropped.
    if (CorePlayer* player = PlayerToplevel::from(toplevel())->playerCore()->player())
        player->writeCategoryLog(kStatisticsCategory, line.c_str());
}

} // namespace coreplayer::api
