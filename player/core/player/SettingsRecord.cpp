/*
 * Puts the record's texts, lists and settings URLs back to their defaults; the numbers and
 * switches keep their values, apart from the flag of the trust lists.
 */
#include "player/core/player/SettingsRecord.h"

namespace coreplayer {

void SettingsRecord::freeTextsAndLists()
{
    // A fresh record supplies the two URLs, whose defaults are not empty.
    const SettingsRecord defaults;
    settingsPageUrl = defaults.settingsPageUrl;
    settingsSiteUrl = defaults.settingsSiteUrl;
    for (std::string* text : {&rtmfpTurnProxy, &autoUpdateVersionUrl, &disabledProducts, &productDownloadBaseUrls,
                              &fullScreenExitMessage, &settingsFolder})
        text->clear();
    for (std::vector<std::string>* list :
         {&avHardwareEnabledDomains, &socketHosts, &uploadDomains, &downloadDomains, &adminTrustedPaths, &userTrustedPaths})
        list->clear();
    trustListsLoaded = false;
}

} // namespace coreplayer
