/*
 * Starts a policy check for the name a script passes and turns the check's answer into a callback
 * on the script object. dispatch packs a weak root of the calling object into a payload, hangs it
 * on the check and hands that to the player; resolved runs once the answer is known and reads
 * player, name and object back from the check. The call itself writes no result, so a script
 * learns the outcome only through the callback.
 */
#include "player/net/older/HostNameResolverNatives.h"

#include <memory>
#include <string>

#include "player/core/legacy/LegacyCallbacks.h"
#include "player/core/legacy/NativeCallInfo.h"
#include "player/core/legacy/NativeClassIdTable.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/legacy/ScriptObjectWeakRoot.h"
#include "player/core/net/PolicyCheckRequest.h"
#include "player/core/player/CorePlayer.h"
#include "player/net/older/OlderLoadSupport.h"
#include "player/net/security/SecurityContext.h"

namespace coreplayer {

namespace {

struct ResolveCheck final : PolicyCheckRequest::Payload {
    std::unique_ptr<ScriptObjectWeakRoot> object;
};

void resolved(PolicyCheckRequest& check, bool allowed)
{
    auto* payload = static_cast<ResolveCheck*>(check.payload());
    ScriptObject* object = payload->object->get();
    // The object may have been collected while the check was pending; the answer is then dropped.
    if (!object)
        return;
    CorePlayer& player = *check.player();
    const char* name = check.targetUrl().text() ? check.targetUrl().text() : "";
    LegacyCallbacks::callByName(player, *object, allowed ? "onResolveSuccess" : "onResolveFailure",
                                {ScriptAtom::fromUtf8(player, name, player.currentSwfVersion())});
}

} // namespace

bool HostNameResolverNatives::install()
{
    return NativeClassIdTable::installDispatcher(kClassId, dispatch);
}

void HostNameResolverNatives::dispatch(NativeCallInfo* call)
{
    CorePlayer& player = *call->player;
    ScriptObject* self = call->thisValue.toObject();
    // An object without a security context is turned away here, so the lines below use context
    // without a null test.
    if (call->methodIndex != 0 || call->argc != 1 || !call->args[0].isText() || !self || !self->securityContext())
        return;
    const SecurityContext* context = self->securityContext();
    const std::string name = OlderLoadSupport::textOf(player, call->args[0]);
    const char* contextUrl = context->url().url().text() ? context->url().url().text() : "";
    const char* rootUrl = context->rootUrlRecord().url().text() ? context->rootUrlRecord().url().text() : "";
    PolicyCheckRequest* check =
        PolicyCheckRequest::create(&player, context, &resolved, contextUrl, name.c_str(), rootUrl, name.c_str(),
                                   PolicyCheckRequest::flags(PolicyCheckRequest::kModeExactDomains, true, false));
    auto* payload = new ResolveCheck();
    payload->object = std::make_unique<ScriptObjectWeakRoot>(*self);
    // The payload must be attached before the check is handed over, since resolved reads it
    // without a null test.
    check->setPayload(payload);
    player.authorizeStreamRequest(check);
}

} // namespace coreplayer
