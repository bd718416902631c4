#include "player/core/player/CorePlayer.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/net/UrlResolution.h"
#include "player/net/security/SecurityContext.h"

namespace coreplayer {

void CorePlayer::resolveUrl(const char* url, const SecurityContext* context, UrlResolution& out)
{
    const SecurityContext* requester = context ? context : rootSecurityContext();
    const UrlResolution* base = requester ? &requester->rootUrlRecord() : nullptr;
    if (base && m_vmCore && m_vmCore->resolveAppUrlPair(url, base->url().text(), out))
        return;
    out.set(url, base, true);
}

} // namespace coreplayer
