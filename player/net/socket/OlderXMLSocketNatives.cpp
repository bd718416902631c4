/*
 * Runs the older XMLSocket's connect, send and close natives. connect checks its arguments, sets a
 * deadline and starts a policy request; checkAnswered takes the answer and either opens the
 * connection or reports the failure. The object's kind and native data carry the state: a waiting
 * request under kCheckPendingKind, then a connection under kConnectionKind. Success, refusal and
 * expiry all pass through reportConnectResult, which lets the deadline decide whether onConnect is
 * called.
 */
#include "player/net/socket/OlderXMLSocketNatives.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <memory>

#include "host/codepage/CodePage.h"
#include "player/core/legacy/LegacyCallbacks.h"
#include "player/core/legacy/LegacyCalls.h"
#include "player/core/legacy/LegacyConversions.h"
#include "player/core/legacy/NativeCallInfo.h"
#include "player/core/legacy/NativeClassIdTable.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/legacy/ScriptObjectWeakRoot.h"
#include "player/core/net/ActiveMovieScope.h"
#include "player/core/net/PolicyCheckRequest.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/core/player/PlayerVersions.h"
#include "player/net/IPAddress.h"
#include "player/net/security/SecurityContext.h"
#include "player/net/security/SecurityUrls.h"
#include "player/net/socket/OlderXMLSocketConnection.h"
#include "player/net/socket/XMLSocketDeadlines.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {

namespace {

using Natives = OlderXMLSocketNatives;

constexpr int32_t kLargestPort = 65535;
// Exact domains from this version on, and for ports below 1024.
constexpr int32_t kFirstExactDomainVersion = 7;
constexpr int32_t kFirstOpenPort = 1024;
constexpr int32_t kFirstUnicodeVersion = 6;

// What the sandbox check of a connect carries back.
struct ConnectCheck final : PolicyCheckRequest::Payload {
    // Held weakly, so a waiting check does not keep the object alive; checkAnswered drops the
    // answer once the object is gone.
    std::unique_ptr<ScriptObjectWeakRoot> object;
    // The spelling the script gave, which the socket connects to; the canonical form goes only
    // into the check's URL.
    std::string host;
    int32_t port = 0;
    // Set by forgetPendingCheck, which does not stop the request itself: its answer may still
    // arrive and must then do nothing.
    bool cancelled = false;
};

// A value's text; empty for none.
std::string textOf(CorePlayer& player, ScriptAtom value)
{
    char* text = LegacyConversions::valueToCString(player, value);
    // Copied before the buffer, which is the caller's to free, goes back through systemFree.
    std::string copy = text ? text : "";
    TVgc::systemFree(text);
    return copy;
}

const char* textOr(const ZephylString& text, const char* fallback) { return text.text() ? text.text() : fallback; }

// An address literal in its canonical text, anything else as given.
std::string canonicalHost(const std::string& host)
{
    IPAddress address;
    if (!parseAddressLiteral(address, host.c_str(), false) && !parseAddressLiteral(address, host.c_str(), true))
        return host;
    const ZephylString text = formatAddressLiteral(address);
    return textOr(text, host.c_str());
}

// A host name (letters, digits, '-', '_', '.' and the bytes of an
// international name) or an address literal. Anything else, such as "a@b",
// "h:80" or "h/x", would read as another host inside the sandbox's URL than
// the one the socket reaches.
bool isConnectableHost(const std::string& host)
{
    IPAddress address;
    if (parseAddressLiteral(address, host.c_str(), false) || parseAddressLiteral(address, host.c_str(), true))
        return true;
    // The bytes are taken as unsigned because isalnum is undefined for negative values, and a
    // signed char would never reach 0x80. An empty host is refused here.
    return !host.empty() && std::all_of(host.begin(), host.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '-' || c == '_' || c == '.' || c >= 0x80;
    });
}

// "timeout" along the prototype chain, clamped as an unsigned value, so a
// negative one is the longest.
uint32_t timeoutOf(CorePlayer& player, ScriptObject& object)
{
    ScriptAtom value = ScriptAtom::undefined();
    if (!LegacyCalls::getVariable(player, &object, player.internAtom("timeout"), value, 0))
        return Natives::kDefaultTimeoutMs;
    // A timeout of -1 becomes 4294967295 and is cut to the longest, and 0 is raised to the
    // shortest. Without the variable the default above is returned unclamped.
    const auto timeout = uint32_t(LegacyConversions::valueToInteger(player, value));
    return std::clamp(timeout, Natives::kShortestTimeoutMs, Natives::kLongestTimeoutMs);
}

// The administrator's "DisableSockets" leaves only the "EnableSocketsTo" hosts.
bool administratorAllows(CorePlayer& player, const std::string& host)
{
    const SettingsRecord& settings = player.globals()->settings;
    if (!settings.disableSockets)
        return true;
    // The whole host text is compared without case. With sockets disabled and an empty list, no
    // host passes.
    return std::any_of(settings.socketHosts.begin(), settings.socketHosts.end(),
                       [&](const std::string& listed) { return strcasecmp(listed.c_str(), host.c_str()) == 0; });
}

// A check still waiting for its answer answers nothing to the object.
void forgetPendingCheck(ScriptObject& object)
{
    if (object.kind() != Natives::kCheckPendingKind)
        return;
    auto* request = static_cast<PolicyCheckRequest*>(object.nativeData());
    if (auto* check = request ? static_cast<ConnectCheck*>(request->payload()) : nullptr)
        check->cancelled = true;
    // The object is freed for another attempt at once; the flag set above, not this, silences the
    // old request.
    object.setNativeData(nullptr);
    object.setKind(ScriptObject::kObjectKind);
}

void checkAnswered(PolicyCheckRequest& request, bool allowed)
{
    auto* check = static_cast<ConnectCheck*>(request.payload());
    CorePlayer& player = *request.player();
    ScriptObject* object = check && check->object ? check->object->get() : nullptr;
    if (!object)
        return;
    ActiveMovieScope scope(player, const_cast<SecurityContext*>(request.context()));
    // A newer attempt may have put its own request on the object. Only the request the object
    // still names may reset it, so a late answer to an old one leaves the newer state alone.
    if (object->kind() == Natives::kCheckPendingKind && object->nativeData() == &request) {
        object->setNativeData(nullptr);
        object->setKind(ScriptObject::kObjectKind);
    }
    if (check->cancelled)
        return;
    if (!allowed)
        return Natives::reportConnectResult(player, *object, false);
    // Success is not reported here. The connection's onConnectResult does that when the socket has
    // its outcome.
    OlderXMLSocketConnection* connection = OlderXMLSocketConnection::attach(player, *object);
    // A connect that cannot start reaches the script at the deadline.
    if (connection && !connection->connect(check->host.c_str(), check->port))
        connection->detach();
}

void connect(NativeCallInfo* call, ScriptObject& self)
{
    CorePlayer& player = *call->player;
    // The answer for the early returns below; it turns true only at the end, once an attempt was
    // started.
    call->result = ScriptAtom::fromBool(false);
    if (call->argc != 2)
        return;
    // The old connection is closed before the new arguments are checked, so a connect refused for
    // its port or host still ends it.
    if (OlderXMLSocketConnection* open = OlderXMLSocketConnection::of(self))
        open->closeByScript();
    // Ports below 1 reach no peer.
    const double port = call->args[1].toNumber(player);
    // Written as a negated range so that NaN, which fails both comparisons, is refused too. A
    // fraction passes and is cut later: 80.9 connects to port 80, while 0.5 and 65535.5 are
    // refused.
    if (!(port >= 1 && port <= kLargestPort))
        return;
    const ScriptAtom hostValue = call->args[0];
    std::string host = hostValue.isEmpty() ? std::string() : textOf(player, hostValue);
    const bool ownKind = self.kind() == Natives::kConnectionKind || self.lacksNativeData();
    SecurityContext* context = self.securityContext();
    const char* contextUrl = context ? context->url().url().text() : nullptr;
    if (!ownKind || !contextUrl || !*contextUrl)
        return;
    if (host.empty())
        host = textOr(urlSecurityDomain(contextUrl, true), "");
    if (!isConnectableHost(host))
        return;
    const std::string probe = "http://" + host;
    if (player.checkUrlAccess(probe.c_str(), context, CorePlayer::kAccessData, false) != CorePlayer::kUrlAccessAllowed)
        return;
    XMLSocketDeadlines& deadlines = XMLSocketDeadlines::of(player);
    // A deadline that already stands is kept, so connecting again does not extend it. With the
    // timer at 5000 and a timeout of 20000, a new one falls at 25000. It is added before
    // startAttempt, which can report a result before it returns.
    if (!deadlines.has(self))
        deadlines.add(self, int64_t(player.getTimer()) + timeoutOf(player, self));
    Natives::startAttempt(player, self, host, int32_t(port));
    // True means only that an attempt began. A refusal inside startAttempt still returns true here
    // and goes through reportConnectResult.
    call->result = ScriptAtom::fromBool(true);
}

void send(NativeCallInfo* call, ScriptObject& self)
{
    OlderXMLSocketConnection* connection = OlderXMLSocketConnection::of(self);
    if (!connection)
        return;
    CorePlayer& player = *call->player;
    // Only content from version 6 on, with useCodePage set, has its text converted; otherwise the
    // bytes go out as valueToCString gave them.
    const bool toCodePage = player.currentSwfVersion() >= kFirstUnicodeVersion && player.versions().useCodePage;
    std::string bytes;
    for (int32_t i = 0; i < call->argc; ++i) {
        char* text = LegacyConversions::valueToCString(player, call->args[i]);
        // An argument without text ends the gathering, but what came before it is still sent. The
        // arguments form one message: "a" and "b" go out as "ab" and a single zero byte.
        if (!text)
            break;
        bytes += toCodePage ? host::utf8ToSystemCodePage(text) : std::string(text);
        TVgc::systemFree(text);
    }
    connection->send(bytes);
}

} // namespace

bool OlderXMLSocketNatives::install()
{
    return NativeClassIdTable::installDispatcher(kClassId, dispatch);
}

void OlderXMLSocketNatives::dispatch(NativeCallInfo* call)
{
    ScriptObject* self = call->thisValue.toObject();
    if (!self)
        return;
    switch (call->methodIndex) {
    case kConnect:
        return connect(call, *self);
    case kSend:
        return send(call, *self);
    case kClose:
        if (OlderXMLSocketConnection* connection = OlderXMLSocketConnection::of(*self))
            connection->closeByScript();
        return;
    default:
        return;
    }
}

void OlderXMLSocketNatives::startAttempt(CorePlayer& player, ScriptObject& object, const std::string& host,
                                         int32_t port)
{
    // Comes first, so that the answer to an earlier check finds itself cancelled and cannot open a
    // second connection.
    forgetPendingCheck(object);
    SecurityContext* context = object.securityContext();
    if (!context)
        return;
    const std::string portText = std::to_string(port);
    // Different spellings of one address give the same check URL, while the display text keeps the
    // host as given.
    const std::string checkUrl = "xmlsocket://" + canonicalHost(host) + ":" + portText;
    const std::string display = host + ":" + portText;
    // For version 6 content that does not use exact domains, port 843 is checked by exact domain
    // and port 2000 by superdomain.
    const bool exact = context->swfVersion() >= kFirstExactDomainVersion || context->usesExactDomain()
                       || port < kFirstOpenPort;
    const int32_t mode = exact ? PolicyCheckRequest::kModeExactDomains : PolicyCheckRequest::kModeSecureSuperdomains;
    PolicyCheckRequest* request = PolicyCheckRequest::create(
        &player, context, &checkAnswered, textOr(context->url().url(), ""), checkUrl.c_str(),
        textOr(context->rootUrlRecord().url(), ""), display.c_str(), PolicyCheckRequest::flags(mode, true, false));
    auto* check = new ConnectCheck();
    check->object = std::make_unique<ScriptObjectWeakRoot>(object);
    check->host = host;
    check->port = port;
    request->setPayload(check);
    if (!administratorAllows(player, host)) {
        // The request was never handed to the player, so it is released here. The object has not
        // been marked as pending yet and needs no reset.
        request->release();
        return reportConnectResult(player, object, false);
    }
    // Kind and request are in place before the player gets the request, since checkAnswered
    // compares both and the answer may come before the call returns.
    object.setKind(kCheckPendingKind);
    object.setNativeData(request);
    player.authorizeStreamRequest(request);
}

void OlderXMLSocketNatives::reportConnectResult(CorePlayer& player, ScriptObject& object, bool success)
{
    if (player.stopping())
        return;
    // settle weighs the result against the object's deadline; on an outcome other than kTellNow
    // this call ends without running script.
    if (XMLSocketDeadlines::of(player).settle(object, success) != XMLSocketDeadlines::Outcome::kTellNow)
        return;
    LegacyCallbacks::callByName(player, object, "onConnect", {ScriptAtom::fromBool(success)});
}

// The waiting check is cancelled and the connection detached before the failure is reported.
// Neither can then deliver a later result, and an onConnect handler that connects again starts
// with no old attempt on the object.
void OlderXMLSocketNatives::expire(CorePlayer& player, ScriptObject& object)
{
    forgetPendingCheck(object);
    if (OlderXMLSocketConnection* connection = OlderXMLSocketConnection::of(object))
        connection->detach();
    reportConnectResult(player, object, false);
}

} // namespace coreplayer
