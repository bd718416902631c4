/*
 * Builds URL requests out of script objects and hands them to the player's queue, directly or
 * after a policy check. request picks the URL, body, headers and target by method, resets the
 * target's load state and passes the request on to issue, which decides whether it has to wait. A
 * waiting request travels in a RequestCheck payload until requestChecked queues it or tells the
 * target of the refusal. decode stands apart: it makes no request and writes the variables in a
 * text straight into the object.
 */
#include "player/net/older/LoadVarsNatives.h"

#include <strings.h>

#include <memory>
#include <string>
#include <vector>

#include "host/codepage/CodePage.h"
#include "player/core/legacy/LegacyCallbacks.h"
#include "player/core/legacy/LegacyCalls.h"
#include "player/core/legacy/NativeCallInfo.h"
#include "player/core/legacy/NativeClassIdTable.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/legacy/ScriptObjectWeakRoot.h"
#include "player/core/legacy/ScriptVariable.h"
#include "player/core/legacy/xml/XMLNatives.h"
#include "player/core/net/PolicyCheckRequest.h"
#include "player/core/net/URLRequest.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlayerVersions.h"
#include "player/net/HttpHeaders.h"
#include "player/net/MultipartCheck.h"
#include "player/net/RequestHeaderBlock.h"
#include "player/net/older/OlderLoadSupport.h"
#include "player/net/security/SecurityContext.h"

namespace coreplayer {

namespace {

using Natives = LoadVarsNatives;

// Load bookkeeping stays out of enumeration, and the script can't delete it.
constexpr uint32_t kHiddenPermanent = ScriptVariable::kDontEnum | ScriptVariable::kDontDelete;
constexpr int32_t kFirstUnicodeVersion = 6;

// A request waiting for the target's policy file, and the object that hears
// a refusal.
struct RequestCheck final : PolicyCheckRequest::Payload {
    // Owned here while the check is pending; release passes it to the queue, and after a refusal
    // it is destroyed with the payload.
    std::unique_ptr<URLRequest> request;
    std::unique_ptr<ScriptObjectWeakRoot> target;
};

void requestChecked(PolicyCheckRequest& check, bool allowed)
{
    auto* payload = static_cast<RequestCheck*>(check.payload());
    CorePlayer& player = *check.player();
    if (allowed) {
        player.queueUrlRequest(payload->request.release());
        return;
    }
    // A plain send has no target, and a target may have been collected during the wait; in both
    // cases the refusal goes unheard.
    if (ScriptObject* target = payload->target ? payload->target->get() : nullptr)
        LegacyCallbacks::callByName(player, *target, "onData", {ScriptAtom::undefined()});
}

// The object's variables as the request sends them: its text conversion,
// in the system code page when the player uses it.
std::string bodyOf(CorePlayer& player, ScriptAtom self)
{
    const std::string text = OlderLoadSupport::textOf(player, self);
    // Below SWF 6 the text goes out as textOf gives it, even when useCodePage is set.
    if (player.currentSwfVersion() >= kFirstUnicodeVersion && player.versions().useCodePage)
        return host::utf8ToSystemCodePage(text.c_str());
    return text;
}

// The variable along the prototype chain; undefined when missing.
ScriptAtom lookup(CorePlayer& player, ScriptObject& object, const char* name)
{
    ScriptAtom value = ScriptAtom::undefined();
    LegacyCalls::getVariable(player, &object, player.internAtom(name), value, 0);
    return value;
}

// The script's headers and content type, with refused ones left out, as
// the queue's requests carry them: header lines only, the content type one
// of them when the script chose its own.
std::string headerLinesOf(CorePlayer& player, ScriptObject& self)
{
    ScriptObject* headers = lookup(player, self, "_customHeaders").toObject();
    if (!headers)
        return {};
    const ScriptAtom contentType = lookup(player, self, "contentType");
    const std::string type = contentType.isText() ? OlderLoadSupport::textOf(player, contentType) : std::string();
    const RequestHeaderBlock::Rules older{RequestHeaderBlock::Refusals::kSkip, false};
    bool custom = false;
    const std::string block =
        RequestHeaderBlock::build(type.c_str(), RequestHeaderBlock::pairsOfArray(*headers), nullptr, &custom, older)
            .block;
    // The block begins with the bare content type value and has the header lines after it. A block
    // "text/xml\r\nX-A: 1" gives "X-A: 1" as lines and, when custom is set, "Content-Type:
    // text/xml\r\nX-A: 1" as the result. A block without a line break is all type and yields no
    // lines.
    const size_t end = block.find("\r\n");
    const std::string lines = end == std::string::npos ? std::string() : block.substr(end + 2);
    if (!custom)
        return lines;
    const std::string typeLine = "Content-Type: " + block.substr(0, end);
    return lines.empty() ? typeLine : typeLine + "\r\n" + lines;
}

// Runs before the request is issued, so a script that looks at the target during the load finds
// loaded false, 0 bytes and an undefined total instead of values left from an earlier load.
void resetLoadState(CorePlayer& player, ScriptObject& target)
{
    target.setVariable(player.internAtom("loaded"), ScriptAtom::fromBool(false), kHiddenPermanent);
    target.setVariable(player.internAtom("_bytesLoaded"), ScriptAtom::fromInt(0), kHiddenPermanent);
    target.setVariable(player.internAtom("_bytesTotal"), ScriptAtom::undefined(), kHiddenPermanent);
}

// An absent or non-text argument counts as POST. Case is ignored, so "get" and "GET" both match.
bool isGet(CorePlayer& player, NativeCallInfo* call, int32_t index)
{
    return call->argc > index && call->args[index].isText()
           && strcasecmp(OlderLoadSupport::textOf(player, call->args[index]).c_str(), "GET") == 0;
}

// A body the script types itself must be plain form fields unless the
// target's policy file allows more: one that claims to be multipart and
// may carry a file, or one of an empty type, asks first.
bool contentNeedsPolicyFile(CorePlayer& player, ScriptObject& self, const std::string& body)
{
    const ScriptAtom contentType = lookup(player, self, "contentType");
    if (!contentType.isText())
        return false;
    const std::string type = OlderLoadSupport::textOf(player, contentType);
    return isSuspiciousMultipart(type.c_str(), body.data(), int32_t(body.size()));
}

// A request with headers of the script's own, or a body the content rule
// questions, asks the target's policy file first.
void issue(CorePlayer& player, std::unique_ptr<URLRequest> request, ScriptObject* target, bool contentCheck)
{
    std::vector<std::string> names;
    HttpHeaders(request->headers.c_str(), HttpHeaders::kHeaderLines).headerNames(names);
    // A content type alone is no reason to wait; what it means for the body is covered by
    // contentCheck. Headers "Content-Type" and "X-A" leave one name, "Content-Type" by itself
    // leaves none.
    std::erase_if(names, [](const std::string& name) { return strcasecmp(name.c_str(), "Content-Type") == 0; });
    if (names.empty() && !contentCheck) {
        player.queueUrlRequest(request.release());
        return;
    }
    SecurityContext* context = request->securityContext;
    const char* contextUrl = context && context->url().url().text() ? context->url().url().text() : "";
    const char* rootUrl = context && context->rootUrlRecord().url().text() ? context->rootUrlRecord().url().text() : "";
    // The flags read names and the URLs read request, so the check has to be created before both
    // are moved away below.
    PolicyCheckRequest* check = PolicyCheckRequest::create(
        &player, context, &requestChecked, contextUrl, request->url.c_str(), rootUrl, request->url.c_str(),
        PolicyCheckRequest::flags(PolicyCheckRequest::kModeExactDomains, contentCheck, !names.empty()));
    check->setHeaderNames(std::move(names));
    auto* payload = new RequestCheck();
    payload->request = std::move(request);
    if (target)
        payload->target = std::make_unique<ScriptObjectWeakRoot>(*target);
    check->setPayload(payload);
    player.authorizeStreamRequest(check);
}

void request(NativeCallInfo* call)
{
    CorePlayer& player = *call->player;
    call->result = ScriptAtom::fromBool(false);
    const uint64_t method = call->methodIndex;
    ScriptObject* self = call->thisValue.toObject();
    ScriptObject* into = method == Natives::kSendAndLoad && call->argc > 1 ? call->args[1].toObject() : nullptr;
    // sendAndLoad without an object as second argument ends with false before anything is built.
    if ((method == Natives::kSendAndLoad && !into) || call->argc < 1)
        return;
    auto made = std::make_unique<URLRequest>(player);
    made->url = OlderLoadSupport::textOf(player, call->args[0]);
    if (OlderLoadSupport::isScriptCallUrl(made->url))
        return;
    ScriptObject* target = nullptr;
    bool contentCheck = false;
    // load sets neither body nor headers, so issue has nothing to check and queues it at once.
    if (method == Natives::kLoad) {
        made->flags = URLRequest::kLoadVariables | URLRequest::kTargetIsPath;
        target = self;
    } else {
        // send and sendAndLoad both take the method as third argument, so send(url, "_blank",
        // "get") is a GET. A GET carries the variables in the URL and none of the script's
        // headers, which leaves issue nothing to check. Without an object a GET still goes out,
        // while a POST gives up.
        const bool get = isGet(player, call, 2);
        if (get) {
            if (self)
                made->url += "?" + bodyOf(player, call->thisValue);
        } else {
            if (!self)
                return;
            const std::string body = bodyOf(player, call->thisValue);
            made->setPostData(reinterpret_cast<const uint8_t*>(body.data()), int32_t(body.size()));
            made->headers = headerLinesOf(player, *self);
            contentCheck = contentNeedsPolicyFile(player, *self, body);
        }
        made->flags = get ? URLRequest::kGet : URLRequest::kPost;
        if (method == Natives::kSend) {
            // With no window named, target stays empty and is marked as a path.
            if (call->argc > 1 && !call->args[1].isEmpty())
                made->target = OlderLoadSupport::textOf(player, call->args[1]);
            else
                made->flags |= URLRequest::kTargetIsPath;
        } else {
            made->flags |= URLRequest::kLoadVariables | URLRequest::kTargetIsPath;
            target = into;
        }
    }
    if (target) {
        resetLoadState(player, *target);
        made->setTargetObject(ScriptAtom::fromObject(target));
    }
    made->securityContext = OlderLoadSupport::currentContext(player);
    issue(player, std::move(made), target, contentCheck);
    // True says only that the request was queued or is waiting for its check; a refusal arrives
    // later through onData.
    call->result = ScriptAtom::fromBool(true);
}

void decode(NativeCallInfo* call)
{
    CorePlayer& player = *call->player;
    ScriptObject* self = call->thisValue.toObject();
    // Objects holding the native data of some other class are left alone; those without any and
    // those of the LoadVars kind may be filled.
    if (!self || call->argc < 1 || !(self->lacksNativeData() || self->kind() == XMLNatives::kLoadVarsKind))
        return;
    const std::string text = OlderLoadSupport::textOf(player, call->args[0]);
    CorePlayer::VariableDecoding how;
    how.swfVersion = player.currentSwfVersion();
    how.useCodePage = player.versions().useCodePage;
    player.decodeVariables(self, text.c_str(), how, nullptr);
}

} // namespace

bool LoadVarsNatives::install()
{
    return NativeClassIdTable::installDispatcher(kClassId, dispatch);
}

void LoadVarsNatives::dispatch(NativeCallInfo* call)
{
    switch (call->methodIndex) {
    case kLoad:
    case kSend:
    case kSendAndLoad:
        return request(call);
    case kDecode:
        return decode(call);
    default:
        return;
    }
}

} // namespace coreplayer
