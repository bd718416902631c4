/*
 * Checks the caller's security context first, then asks the player for the hosting page and uses
 * only the returned status, not the context it fills in.
 */
#include "player/core/legacy/globals/HostPageProbe.h"

#include "player/core/legacy/NativeCallInfo.h"
#include "player/core/player/CorePlayer.h"
#include "player/net/security/SecurityContext.h"

namespace coreplayer {

bool HostPageProbe::callerIsTrusted(CorePlayer& player)
{
    const SecurityContext* context = player.security().currentContext;
    return context && context->isTrustedDomain();
}

void HostPageProbe::dispatch(NativeCallInfo* call)
{
    CorePlayer& player = *call->player;
    if (call->methodIndex != kHostPageUnknown || !callerIsTrusted(player))
        return;
    // True stands unless the lookup reports a known page, so every other status also counts as
    // unknown.
    call->result = ScriptAtom::fromBool(true);
    SecurityContext* page = nullptr;
    if (player.hostPageSecurityContext(page, 0) == CorePlayer::kHostPageKnown)
        call->result = ScriptAtom::fromBool(false);
}

} // namespace coreplayer
