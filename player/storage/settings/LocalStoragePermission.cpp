/*
 * Decides whether content may use local storage, in two functions that climb the same ladder and
 * stop at the first rung that answers: privileged content, the administrator's setting, the user's
 * setting, then platformDefault. They part on refusals: localStorageAllowed() returns false at
 * once, while allowThirdPartyLsoAccess() falls through to platformDefault. Both read the user's
 * setting with a null context, so it comes from the global entry and no sandbox policy is asked.
 */
#include "player/storage/settings/LocalStoragePermission.h"

#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/core/player/SettingsRecord.h"
#include "player/net/UrlResolution.h"
#include "player/net/security/SecurityContext.h"
#include "player/net/security/SecurityDomainRecord.h"
#include "player/storage/settings/SettingsManager.h"

namespace coreplayer {

namespace {

constexpr const char* kUserSetting = "allowThirdPartyLSOAccess";

bool isPrivileged(const SecurityContext& context)
{
    const SecurityDomainRecord* record = context.effectiveRecord();
    return context.isTrustedDomain() || context.rootUrlRecord().kind() == kUrlLocal ||
           (record && (record->isApplicationSandbox() || record->isPlayerSettings()));
}

} // namespace

bool localStorageAllowed(CorePlayer& player, const SecurityContext* context, bool platformDefault)
{
    if (context && isPrivileged(*context))
        return true;
    // A player without globals counts as an administrator who gave no answer, so the user's
    // setting is read next.
    const int32_t administrator = player.globals() ? player.globals()->settings.thirdPartyStorage : SettingsRecord::kNotGiven;
    if (administrator == SettingsRecord::kGivenTrue)
        return true;
    if (administrator == SettingsRecord::kGivenFalse)
        return false;
    const SettingValue user = SettingsManager::of(player).get(nullptr, kUserSetting);
    // The store's default for this key is true, so platformDefault counts only after a value that
    // is not a Boolean was written.
    return user.kind == SettingValue::kBoolean ? user.boolean : platformDefault;
}

bool allowThirdPartyLsoAccess(CorePlayer& player, const SecurityContext* context, bool platformDefault)
{
    if (context && isPrivileged(*context))
        return true;
    const int32_t administrator = player.globals() ? player.globals()->settings.thirdPartyStorage : SettingsRecord::kNotGiven;
    if (administrator == SettingsRecord::kGivenTrue)
        return true;
    if (administrator != SettingsRecord::kGivenFalse) {
        const SettingValue user = SettingsManager::of(player).get(nullptr, kUserSetting);
        if (user.kind == SettingValue::kBoolean && user.boolean)
            return true;
    }
    return platformDefault;
}

} // namespace coreplayer
