/*
 * Grants access to other domains' shared objects by the first of three tests that says yes: the
 * running code's security context, the administrator's setting, then the caller's platform
 * default.
 */
#include "player/storage/shared/ThirdPartyStorage.h"

#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/core/player/SettingsRecord.h"
#include "player/net/UrlResolution.h"
#include "player/net/security/SecurityContext.h"
#include "player/net/security/SecurityDomainRecord.h"

namespace coreplayer {

bool allowThirdPartyLsoAccess(CorePlayer& player, const SecurityContext* context, bool platformDefault)
{
    // Without a context the privileged tests are skipped; a context without a record can still
    // pass as trusted or local.
    if (context) {
        const SecurityDomainRecord* record = context->effectiveRecord();
        if (context->isTrustedDomain() || context->rootUrlRecord().kind() == kUrlLocal ||
            (record && (record->isApplicationSandbox() || record->isPlayerSettings())))
            return true;
    }
    // The per-player settings keep no "allowThirdPartyLSOAccess" yet: only
    // the administrator's setting grants it beyond privileged content.
    if (player.globals()->settings.thirdPartyStorage == SettingsRecord::kGivenTrue)
        return true;
    return platformDefault;
}

} // namespace coreplayer
