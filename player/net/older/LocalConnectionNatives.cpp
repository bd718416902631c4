/*
 * Connects script objects to the player's local connection managers: it registers names, queues
 * messages and answers questions about domain and segment. dispatch attaches a
 * LocalConnectionState when the object is constructed and ignores the other methods on objects
 * without one. connect, send and close pick their manager by the state's perUser flag and then
 * lock that flag, so that a name is later closed in the manager that holds it. send builds a
 * message as one byte buffer, header first, in the format version of the listener it is meant for.
 */
#include "player/net/older/LocalConnectionNatives.h"

#include <cstring>
#include <string>
#include <vector>

#include "player/core/legacy/LegacyConversions.h"
#include "player/core/legacy/LegacyPlayerState.h"
#include "player/core/legacy/NativeCallInfo.h"
#include "player/core/legacy/NativeClassIdTable.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/legacy/amf/AmfZeroStream.h"
#include "player/core/player/CorePlayer.h"
#include "player/net/local/LocalConnectionManager.h"
#include "player/net/local/LocalConnectionMessage.h"
#include "player/net/older/OlderLoadSupport.h"
#include "player/net/security/SecurityContext.h"
#include "player/net/security/SecurityDomainRecord.h"

namespace coreplayer {

namespace {

struct LocalConnectionState {
    bool perUser = false;
    bool perUserLocked = false;
    bool connected = false;
};

LocalConnectionState* stateOf(ScriptObject* object)
{
    // Only this class's constructor attaches a destructor of this kind.
    return object ? static_cast<LocalConnectionState*>(object->nativeData()) : nullptr;
}

// A collected listener's name goes at its manager's next turn, which finds
// the object gone; nothing of the collector's sweep is touched here.
void releaseState(ScriptObject*, void* data)
{
    delete static_cast<LocalConnectionState*>(data);
}

bool networkingOff(CorePlayer& player) { return std::strcmp(player.allowNetworkingName(), "none") == 0; }

// A name without ':' and not beginning with '_' lives in the movie's domain.
std::string qualified(const std::string& name, const std::string& domain)
{
    // In domain "localhost", "chat" becomes "localhost:chat", while "_chat" and "other:chat" stay
    // as they are. Callers turn empty names away first.
    if (name[0] == '_' || name.find(':') != std::string::npos)
        return name;
    return domain + ":" + name;
}

ScriptAtom connect(CorePlayer& player, ScriptObject& self, LocalConnectionState& state, const NativeCallInfo& call)
{
    if (call.argc < 1 || networkingOff(player) || !call.args[0].isText())
        return ScriptAtom::fromBool(false);
    const std::string name = OlderLoadSupport::textOf(player, call.args[0]);
    // A listener may not choose a domain itself, so ':' is refused here, though send accepts it in
    // a target.
    if (name.empty() || name.find(':') != std::string::npos)
        return ScriptAtom::fromBool(false);
    const std::string domain = LocalConnectionMessage::domainOf(self.securityContext(), false);
    // Without a domain only names beginning with '_' can be registered, since qualified would
    // otherwise yield ":name".
    if (name[0] != '_' && domain.empty())
        return ScriptAtom::fromBool(false);
    LocalConnectionManager* manager = player.localConnectionManager(state.perUser, true);
    if (!manager)
        return ScriptAtom::undefined();
    state.perUserLocked = true;
    const SecurityContext* context = self.securityContext();
    const bool connected =
        manager->connect(self, qualified(name, domain), context ? context->sandboxType() : kSandboxRemote);
    // A further connect that fails leaves the mark of an earlier one standing; close is what
    // clears it.
    state.connected = state.connected || connected;
    return ScriptAtom::fromBool(connected);
}

ScriptAtom send(CorePlayer& player, ScriptObject& self, LocalConnectionState& state, const NativeCallInfo& call)
{
    if (call.argc < 2 || networkingOff(player))
        return ScriptAtom::fromBool(false);
    const std::string target = call.args[0].isText() ? OlderLoadSupport::textOf(player, call.args[0]) : "";
    const std::string method = call.args[1].isText() ? OlderLoadSupport::textOf(player, call.args[1]) : "";
    if (LocalConnectionMessage::isReservedName(method))
        return ScriptAtom::fromBool(false);
    const SecurityContext* context = self.securityContext();
    const std::string superDomain = LocalConnectionMessage::domainOf(context, false);
    if (target.empty() || method.empty() || superDomain.empty())
        return ScriptAtom::fromBool(false);
    const std::string fullTarget = qualified(target, superDomain);
    LocalConnectionManager* manager = player.localConnectionManager(state.perUser, true);
    state.perUserLocked = true;
    if (!manager || !context)
        return ScriptAtom::undefined();
    // The version is handed on to writeHeader and also decides the form of the sender's domain:
    // below 2 it is the one that qualified the target, from 2 on the exact one.
    const int32_t version = manager->listenerVersion(fullTarget, context->sandboxType());
    LocalConnectionHeader header;
    header.target = fullTarget;
    header.domain = version < 2 ? superDomain : LocalConnectionMessage::domainOf(context, true);
    header.method = method;
    header.exactDomain = context->usesExactDomain();
    const char* url = context->url().url().text();
    header.https = url && std::strncmp(url, "https:", 6) == 0;
    header.sandboxType = context->sandboxType();
    header.swfVersion = context->swfVersion();
    const char* root = context->rootUrlRecord().url().text();
    header.url = root ? root : "";
    AmfZeroStream writer(player, false);
    LocalConnectionMessage::writeHeader(writer, player, header, version);
    // Arguments go in last first: send(target, method, a, b) has argc 4, so b (index 3) is written
    // before a (index 2). A reader has to expect them in that order.
    for (int32_t i = call.argc - 1; i >= 2; --i)
        writer.writeValue(call.args[i], false);
    // One failed value drops the whole message; nothing is queued in part.
    if (writer.error())
        return ScriptAtom::fromBool(false);
    const uint8_t* bytes = writer.stream().data();
    // The copy ends at the write position and is independent of the writer, which goes away with
    // this call.
    std::vector<uint8_t> message(bytes, bytes + writer.stream().position());
    return ScriptAtom::fromBool(
        manager->queue(self, std::move(message), version, context->swfVersion(), context->sandboxType()));
}

} // namespace

bool LocalConnectionNatives::install()
{
    return NativeClassIdTable::installDispatcher(kClassId, dispatch);
}

void LocalConnectionNatives::dispatch(NativeCallInfo* call)
{
    CorePlayer& player = *call->player;
    ScriptObject* self = call->thisValue.toObject();
    if (!self)
        return;
    if (call->methodIndex == kConstruct) {
        // An object that already has native data, of this or another class, keeps it.
        if (!self->lacksNativeData())
            return;
        self->setNativeData(new LocalConnectionState());
        self->setNativeDataDestructor(&releaseState);
        return;
    }
    LocalConnectionState* state = stateOf(self);
    // Native data may belong to another class. The destructor's address tells them apart, so the
    // state must not be read before this test.
    if (!state || self->aux().nativeDataDestructor != &releaseState)
        return;
    switch (call->methodIndex) {
    case kConnect:
        call->result = connect(player, *self, *state, *call);
        break;
    case kSend:
        call->result = send(player, *self, *state, *call);
        break;
    case kClose: {
        LocalConnectionManager* manager = player.localConnectionManager(state->perUser, true);
        // Without a manager the call's result is left untouched.
        if (!manager)
            break;
        state->perUserLocked = true;
        const bool closed = manager->close(*self);
        state->connected = false;
        call->result = ScriptAtom::fromBool(closed);
        break;
    }
    case kDomain: {
        const SecurityContext* context = self->securityContext();
        const std::string domain = LocalConnectionMessage::domainOf(context, !context || context->usesExactDomain());
        call->result = ScriptAtom::fromUtf8(player, domain.c_str(), player.currentSwfVersion());
        break;
    }
    case kIsPerUserGet:
        call->result = ScriptAtom::fromBool(state->perUser);
        break;
    case kIsPerUserSet: {
        // A missing argument counts as false. The result is the wanted value, also when the lock
        // kept the old one: with perUser false and locked, setting true leaves false in place,
        // warns if there is a debugger hook, and returns true. Setting the value it already has
        // gives no warning.
        const bool wanted = call->argc > 0 && LegacyConversions::valueToBoolean(player, call->args[0]);
        if (wanted != state->perUser) {
            if (!state->perUserLocked)
                state->perUser = wanted;
            else if (LegacyDebuggerHook* hook = player.legacy().debuggerHook())
                hook->warning(kPerUserLockedWarning);
        }
        call->result = ScriptAtom::fromBool(wanted);
        break;
    }
    default:
        break;
    }
}

} // namespace coreplayer
