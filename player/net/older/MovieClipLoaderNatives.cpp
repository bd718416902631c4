/*
 * Turns loader calls into URL requests for clips and levels, and reads byte counts off running
 * timelines. loadClip and unloadClip both send their target through clipTargetOf, which yields the
 * path text a request needs or refuses; the flags it hands back go into the request. loadClip then
 * queues at once or, with the object's checkPolicyFile true, parks the request in a ClipLoadCheck
 * until clipLoadChecked queues it. progress makes no request: it finds the timeline through
 * timelineOf and reports numbers.
 */
#include "player/net/older/MovieClipLoaderNatives.h"

#include <memory>
#include <optional>
#include <string>

#include "player/core/legacy/NativeCallInfo.h"
#include "player/core/legacy/NativeClassIdTable.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/legacy/ScriptVariable.h"
#include "player/core/net/LevelName.h"
#include "player/core/net/PolicyCheckRequest.h"
#include "player/core/net/URLRequest.h"
#include "player/core/player/CorePlayer.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "player/net/loader/LoadTarget.h"
#include "player/net/older/OlderLoadSupport.h"
#include "player/net/security/SecurityContext.h"
#include "player/swf/ScriptPlayer.h"
#include "player/swf/ScriptThread.h"

namespace coreplayer {

namespace {

using Natives = MovieClipLoaderNatives;

constexpr uint32_t kHiddenPermanent = ScriptVariable::kDontEnum | ScriptVariable::kDontDelete;
constexpr int32_t kFirstPolicySwitchVersion = 9;

// A load that waits for the target's policy file and is queued whatever
// the answer. A refusal is meant to keep the loaded content's data from
// the loading movie, but nothing records it on the content yet.
struct ClipLoadCheck final : PolicyCheckRequest::Payload {
    std::unique_ptr<URLRequest> request;
};

void clipLoadChecked(PolicyCheckRequest& check, bool)
{
    auto* payload = static_cast<ClipLoadCheck*>(check.payload());
    // release ends the payload's ownership, so the request survives when the payload is destroyed.
    check.player()->queueUrlRequest(payload->request.release());
}

void construct(NativeCallInfo* call, ScriptObject& self)
{
    CorePlayer& player = *call->player;
    // Calling the constructor as a plain function, or on an object that already has native data,
    // changes nothing.
    if (!call->isConstruct || !self.lacksNativeData())
        return;
    self.setKind(Natives::kLoaderKind);
    ScriptAtom listeners = ScriptAtom::newArray(player);
    listeners.asObject()->push(ScriptAtom::fromObject(&self), 0);
    self.setVariable(player.internAtom("_listeners"), listeners, kHiddenPermanent);
    const SecurityContext* context = self.securityContext();
    // Movies below SWF 9 get no such property; loadClip treats a missing one like false.
    if (context && context->swfVersion() >= kFirstPolicySwitchVersion)
        self.setVariable(player.internAtom("checkPolicyFile"), ScriptAtom::fromBool(false), kHiddenPermanent);
}

bool isLevelPath(const std::string& path)
{
    // Leading separators of both notations are dropped, so "/_level2" is tested as "_level2". A
    // path made only of separators gives npos here and is tested as the empty string.
    const size_t start = path.find_first_not_of("/.");
    return parseLevelName(path.c_str() + (start == std::string::npos ? path.size() : start), true, false) >= 0;
}

// The request's target of a load or an unload: a clip's slash path, an
// absolute load path, or "_level" and the number. None when the target is none of a clip, a path or a level, names no clip,
// or is a level the running sandbox may not act on.
std::optional<std::string> clipTargetOf(CorePlayer& player, ScriptAtom value, uint32_t& flags)
{
    const SecurityContext* context = OlderLoadSupport::currentContext(player);
    if (ScriptThread* clip = value.scriptThread()) {
        SObject* node = clip->displayNode();
        // A clip without a display node has no path to load into. The level test uses the dotted
        // path, while the request gets the slash path of the same node.
        if (!node || (isLevelPath(player.targetPathOf(node, '.')) && !OlderLoadSupport::mayActOnRoot(player, context)))
            return std::nullopt;
        return player.targetPathOf(node, '/');
    }
    if (value.isText()) {
        std::optional<std::string> path =
            player.normalizeLoadTarget(OlderLoadSupport::textOf(player, value), player.rootLimit(), flags);
        // The level test is made on the normalised path, not on the script's text, since that is
        // the path the request will carry.
        if (path && isLevelPath(*path) && !OlderLoadSupport::mayActOnRoot(player, context))
            return std::nullopt;
        return path;
    }
    // A number always means a level, so the sandbox test comes without a look at the path: 3.7 is
    // cut to 3 and gives "_level3".
    if (!value.isNumeric() || !OlderLoadSupport::mayActOnRoot(player, context))
        return std::nullopt;
    return "_level" + std::to_string(int32_t(value.toNumber(player)));
}

void loadClip(NativeCallInfo* call, ScriptObject& self)
{
    CorePlayer& player = *call->player;
    call->result = ScriptAtom::fromBool(false);
    if (call->argc < 2 || !call->args[0].isText())
        return;
    auto request = std::make_unique<URLRequest>(player);
    request->url = OlderLoadSupport::textOf(player, call->args[0]);
    request->flags = URLRequest::kTargetIsPath;
    if (OlderLoadSupport::isScriptCallUrl(request->url))
        return;
    // clipTargetOf takes the flags by reference, so they make a round trip through an unsigned
    // copy and are stored back only once a target is found.
    uint32_t flags = uint32_t(request->flags);
    std::optional<std::string> target = clipTargetOf(player, call->args[1], flags);
    if (!target)
        return;
    request->flags = int32_t(flags);
    request->target = std::move(*target);
    auto listener = std::make_unique<LoadListener>();
    listener->object = ScriptAtom::fromObject(&self);
    request->setListener(std::move(listener));
    request->securityContext = OlderLoadSupport::currentContext(player);
    ScriptVariable* policySwitch = self.findVariableByMovie(player.internAtom("checkPolicyFile"));
    // Only the boolean true asks for the check. A missing property, false, or a value such as 1 or
    // "true" queues the load at once.
    if (!policySwitch || !policySwitch->value.seen().isConstant()
        || policySwitch->value.seen() != ScriptAtom::fromBool(true)) {
        player.queueUrlRequest(request.release());
        call->result = ScriptAtom::fromBool(true);
        return;
    }
    SecurityContext* context = request->securityContext;
    const char* contextUrl = context && context->url().url().text() ? context->url().url().text() : "";
    const char* rootUrl = context && context->rootUrlRecord().url().text() ? context->rootUrlRecord().url().text() : "";
    PolicyCheckRequest* check = PolicyCheckRequest::create(
        &player, context, &clipLoadChecked, contextUrl, request->url.c_str(), rootUrl, request->url.c_str(),
        PolicyCheckRequest::flags(PolicyCheckRequest::kModeExactDomains, true, false));
    auto* payload = new ClipLoadCheck();
    payload->request = std::move(request);
    check->setPayload(payload);
    player.authorizeStreamRequest(check);
    // True means that the load is under way, not that anything has arrived; the listener reports
    // the rest.
    call->result = ScriptAtom::fromBool(true);
}

// Takes the same three forms as clipTargetOf but wants a live timeline, not a path: text is looked
// up as given, and the number 2 as "_level2". progress expects null when nothing is found.
ScriptThread* timelineOf(CorePlayer& player, ScriptAtom value)
{
    if (ScriptThread* clip = value.scriptThread())
        return clip;
    if (value.isText())
        return player.findTarget(nullptr, OlderLoadSupport::textOf(player, value).c_str());
    if (value.isNumeric())
        return player.findTarget(nullptr, ("_level" + std::to_string(int32_t(value.toNumber(player)))).c_str());
    return nullptr;
}

// Scripts see no negative counts: -1 becomes 0, and 500 stays 500.
int32_t countForScript(int32_t count)
{
    return count < 0 ? 0 : count;
}

void progress(NativeCallInfo* call)
{
    CorePlayer& player = *call->player;
    if (call->argc < 1)
        return;
    const ScriptAtom value = call->args[0];
    // An argument of the wrong kind leaves the result alone, while a target that isn't found
    // yields an object without bytesLoaded and bytesTotal.
    if (!value.scriptThread() && !value.isText() && !value.isNumeric())
        return;
    call->result = ScriptAtom::newObject(player);
    ScriptThread* timeline = timelineOf(player, value);
    ScriptObject* answer = call->result.asObject();
    if (!timeline)
        return;
    // An image counts the bytes that came and their total; a movie the
    // bytes of its file it holds against its header's length, a clip its
    // movie's bytes against its own definition's size.
    ScriptPlayer* movie = timeline->movie();
    int32_t loaded = timeline->bytesLoaded();
    int32_t total = 0;
    // Own counts win over the two cases below and replace loaded as well as total. When no case
    // applies, total stays 0.
    if (movie && LoadTarget::countsOwnBytes(movie->payloadKind())) {
        loaded = movie->totalReceived();
        total = movie->bytesTotal();
    } else if (movie && static_cast<ScriptThread*>(movie) == timeline) {
        total = movie->declaredLength();
    } else if (const SObject* node = timeline->displayNode()) {
        total = node->character() ? node->character()->dataLength : 0;
    }
    answer->setVariable(player.internAtom("bytesLoaded"), ScriptAtom::fromInt(countForScript(loaded), player), 0);
    answer->setVariable(player.internAtom("bytesTotal"), ScriptAtom::fromInt(countForScript(total), player), 0);
}

void unloadClip(NativeCallInfo* call)
{
    CorePlayer& player = *call->player;
    call->result = ScriptAtom::fromBool(false);
    if (call->argc < 1)
        return;
    uint32_t flags = URLRequest::kTargetIsPath;
    std::optional<std::string> target = clipTargetOf(player, call->args[0], flags);
    if (!target)
        return;
    auto request = std::make_unique<URLRequest>(player);
    request->flags = int32_t(flags);
    request->target = std::move(*target);
    request->securityContext = OlderLoadSupport::currentContext(player);
    // No URL has been set on this request. The result is what the queue answers, while loadClip
    // reports true once it has handed its request over.
    call->result = ScriptAtom::fromBool(player.queueUrlRequest(request.release()));
}

} // namespace

bool MovieClipLoaderNatives::install()
{
    return NativeClassIdTable::installDispatcher(kClassId, dispatch);
}

void MovieClipLoaderNatives::dispatch(NativeCallInfo* call)
{
    ScriptObject* self = call->thisValue.toObject();
    // Construct and load need an object to work on; progress and unload work from their arguments
    // alone.
    switch (call->methodIndex) {
    case kConstruct:
        if (self)
            construct(call, *self);
        return;
    case kLoadClip:
        if (self)
            loadClip(call, *self);
        return;
    case kProgress:
        return progress(call);
    case kUnloadClip:
        return unloadClip(call);
    default:
        return;
    }
}

} // namespace coreplayer
