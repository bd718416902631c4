#pragma once

// The values of the settings files' keys that have no other home in the
// globals, with their defaults: what "mm.cfg", "mms.cfg" and "oem.cfg" say
// to the subsystems that read them by their key names. Switches are 0 or 1;
// the three-state values keep 0 for "not given" so that their reader falls
// back to its own default. Texts are empty when not given; a domain list
// holds its latest line first.

#include <cstdint>
#include <string>
#include <vector>

#include "vm/core/VmCoreInitialSettings.h"
#include "vm/gc/GC.h"

namespace coreplayer {

struct SettingsRecord {
    // The values of the three-state keys.
    enum ThreeState : int32_t { kNotGiven = 0, kGivenTrue = 1, kGivenFalse = 2 };
    enum LegacyChoice : int32_t { kLegacyFalse = 2, kLegacyTrue = 3 };
    enum CompilerMode : int32_t { kCompilerDefault = 0, kCompilerOn = 1, kCompilerOff = 2 };
    static constexpr uint8_t kAccelerometerNotGiven = 255;
    static constexpr const char* kDefaultSettingsHost = "settings.vyr.invalid";

    // ---- "mm.cfg" ----
    bool securityDialogReporting = false;
    bool traceOutputBuffered = false;
    int32_t maxWarnings = 100;
    bool gcStats = false;
    int32_t useBrokerProcess = 0;
    bool disableMulticoreRenderer = false;
    bool fontFallbackShown = false;
    uint32_t fontFallbackColor = 0xff0000;

    // ---- "mms.cfg" ----
    // The settings page and site; "SettingsHost" replaces both.
    std::string settingsPageUrl = std::string("https://") + kDefaultSettingsHost + "/zephylplayer/";
    std::string settingsSiteUrl = std::string("https://") + kDefaultSettingsHost;
    bool avHardwareDisable = false;
    std::vector<std::string> avHardwareEnabledDomains;
    bool rtmfpP2PDisable = false;
    std::string rtmfpTurnProxy;
    bool rtmfpGroupsDisable = false;
    bool hlsSecurityRestrictionDisable = false;
    uint8_t muteAccelerometer = kAccelerometerNotGiven;
    bool disableSockets = false;
    std::vector<std::string> socketHosts;
    bool fileUploadDisable = false;
    bool fileDownloadDisable = false;
    std::vector<std::string> uploadDomains;
    std::vector<std::string> downloadDomains;
    bool autoUpdateDisable = false;
    bool autoUpdateForPreRelease = false;
    bool autoUpdateForInternalSilentUpdate = false;
    bool silentUpdateServerDomainGiven = false;
    int32_t autoUpdateInterval = -1;
    std::string autoUpdateVersionUrl;
    // Lower-case product names joined by ",".
    std::string disabledProducts;
    // Each value led by its "[name]" ("[default]" when it has none).
    std::string productDownloadBaseUrls;
    // 0 to 5; -1 when not given.
    int32_t localStorageLimit = -1;
    int32_t legacyDomainMatching = kNotGiven;
    bool fullScreenDisable = false;
    bool fullScreenInteractiveDisable = false;
    bool overrideUserInvokedActions = false;
    bool allowUserLocalTrust = true;
    bool convert8kAnd16kAudio = false;
    bool fullFramerateWhenInvisible = false;
    int32_t thirdPartyStorage = kNotGiven;
    bool disableDeviceFontEnumeration = false;
    int32_t disableVM1Loading = kNotGiven;
    bool assetCacheSizeGiven = false;
    int32_t assetCacheSizeMB = 0;
    bool overrideGpuValidation = false;
    bool disableHardwareAcceleration = false;
    bool limitFramerate = true;
    // Milliseconds; 0 when not given.
    int32_t networkRequestTimeoutMs = 0;
    bool disableHardwareVideoPlanes = false;
    bool enableSSLv3 = false;

    // ---- "oem.cfg" ----
    int32_t screenDpi = 72;
    // Heap pages set on the page heap; 0 when not given.
    uint64_t heapSoftLimitPages = 0;
    uint64_t heapHardLimitPages = 0;
    int32_t gpuMinSizePixels = 0;
    std::string fullScreenExitMessage;

    // ---- Start-up settings of the collectors and the VM cores ----
    TVgc::CollectorSettings collector;
    razuvez::VmCoreInitialSettings vm;

    // ---- Kept for their readers; no key sets them ----
    // The automatic render mode asks for a hardware context as the direct
    // one does.
    bool autoMeansDirect = false;
    // The folder the files were read from.
    std::string settingsFolder;
    // The administrator's and the user's trusted local paths; empty here.
    std::vector<std::string> adminTrustedPaths;
    std::vector<std::string> userTrustedPaths;
    bool trustListsLoaded = false;
    uint8_t localTrustAnswer = 0;
    // The received datagrams a socket holds for script before it drops more.
    uint32_t datagramPendingBytes = 4u << 20;

    // When the last player lets go of the globals: every text and list is
    // emptied, the settings URLs go back to the default host's.
    void freeTextsAndLists();
};

} // namespace coreplayer
