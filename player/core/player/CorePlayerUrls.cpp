#include "player/core/player/CorePlayer.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/net/UrlResolution.h"
#include "player/net/security/SecurityContext.h"

namespace coreplayer {

// The URL text resolved against the requester's root URL (without one,
// the base override or the main movie's); application URLs through the
// VM core's mapping.
void CorePlayer::resolveUrl(const char* url, const SecurityContext* context, UrlResolution& out)
{
    UrlResolution override;
    const UrlResolution* base = nullptr;
    if (!context && m_loading.hasBaseUrlOverride()) {
        override.set(m_loading.baseUrlOverride.c_str(), nullptr);
        base = &override;
    } else if (!context && m_mainUrl) {
        base = m_mainUrl.get();
    } else if (const SecurityContext* requester = context ? context : rootSecurityContext()) {
        base = &requester->rootUrlRecord();
    }
    if (base && m_vmCore && m_vmCore->resolveAppUrlPair(url, base->url().text(), out))
        return;
    out.set(url, base, true);
}

} // namespace coreplayer
