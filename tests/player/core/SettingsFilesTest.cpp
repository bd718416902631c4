#include "RecordingPlayer.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "ReadOnlyFiles.h"
#include "player/core/player/SettingsFiles.h"
#include "vm/gc/GCHeap.h"
#include "vm/gc/HeapFixture.h"

namespace coreplayer {
namespace {

AdaptRateSettings oemSettings(const std::string& text)
{
    JournalGlobals globals;
    settings::applyOemText(globals, text);
    return globals.adaptRate;
}

TEST(SettingsFilesTest, SwitchLinesReadTheirFirstLetterAndValue)
{
    struct Case {
        const char* text;
        bool on;
    };
    const Case cases[] = {
        {"AdaptRateEnable=1", true},
        {"  # AdaptRateEnable=1", false},
        {"  AdaptRateEnable=1", true},
        {"=AdaptRateEnable=1", true},
        {"adaptrateenable 1", true},
        {"ADAPTRATEENABLE==  1", true},
        {"AdaptRateEnable= =1", true},
        {"AdaptRateEnable:1", false},
        {"AdaptRateEnable=yes", true},
        {"AdaptRateEnable=true", true},
        {"AdaptRateEnable=10", true},
        {"AdaptRateEnable=yesterday", true},
        {"AdaptRateEnable=TRUE", false},
        {"AdaptRateEnable=on", false},
        {"AdaptRateEnable=Yes", false},
        {"AdaptRateEnable=0", false},
        {"AdaptRateEnable=", false},
        {"AdaptRateEnable", false},
        {"x AdaptRateEnable=1", false},
        {"# off\r\nAdaptRateEnable=1", true},
        {"AdaptRateEnable=1\nAdaptRateEnable=0", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(oemSettings(c.text).enabled, c.on) << c.text;
}

TEST(SettingsFilesTest, IntegerLinesTakeTheNumberAfterSpacesAndEquals)
{
    struct Case {
        const char* text;
        int32_t minRender;
        int32_t trigger;
        int32_t max;
    };
    const AdaptRateSettings defaults;
    const Case cases[] = {
        {"", defaults.minRenderMs, defaults.triggerMs, defaults.maxMs},
        {"AdaptRateMinRender=250\nAdaptRateTrigger = 80\r\nAdaptRateMax=-5", 250, 80, -5},
        {"AdaptRateMinRender=+7x", 7, defaults.triggerMs, defaults.maxMs},
        // The number may stand on the next line.
        {"AdaptRateMax=\n5", defaults.minRenderMs, defaults.triggerMs, 5},
        {"AdaptRateMax=abc", defaults.minRenderMs, defaults.triggerMs, 0},
        {"AdaptRateMax=4294967297", defaults.minRenderMs, defaults.triggerMs, 1},
        {"AdaptRateTriggerX=9", defaults.minRenderMs, 0, defaults.maxMs},
    };
    for (const Case& c : cases) {
        const AdaptRateSettings read = oemSettings(c.text);
        EXPECT_EQ(read.minRenderMs, c.minRender) << c.text;
        EXPECT_EQ(read.triggerMs, c.trigger) << c.text;
        EXPECT_EQ(read.maxMs, c.max) << c.text;
    }
}

TEST(SettingsFilesTest, FileLoggingNeverTurnsCategoryEightOn)
{
    struct Case {
        const char* text;
        uint32_t mask;
    };
    const Case cases[] = {
        {"EnableFileLogging=511", 0xff},
        {"EnableFileLogging=5", 0x5},
        {"enablefilelogging 256", 0},
        {"AdaptRateEnable=1", 0},
    };
    for (const Case& c : cases) {
        JournalGlobals globals;
        settings::applyAdministratorText(globals, c.text);
        EXPECT_EQ(globals.fileLoggingMask(), c.mask) << c.text;
    }
}

TEST(SettingsFilesTest, OnlyTheAdministratorFileBarsLocalFiles)
{
    const struct {
        void (*apply)(PlatformGlobals&, const std::string&);
        const char* text;
        bool barred;
    } cases[] = {
        {settings::applyAdministratorText, "LocalFileReadDisable=1", true},
        {settings::applyAdministratorText, "localfilereaddisable = true", true},
        {settings::applyAdministratorText, "LocalFileReadDisable=0", false},
        {settings::applyUserText, "LocalFileReadDisable=1", false},
        {settings::applyOemText, "LocalFileReadDisable=1", false},
    };
    for (const auto& c : cases) {
        JournalGlobals globals;
        c.apply(globals, c.text);
        EXPECT_EQ(globals.localFileReadDisable, c.barred) << c.text;
    }
}

TEST(SettingsFilesTest, EveryPreloadLineAddsAnEntryInFileOrder)
{
    JournalGlobals globals;
    settings::applyAdministratorText(globals, "PreloadSwf=file:///a/one.swf  \n# PreloadSwf=file:///no.swf\npreloadswf = file:///b/two.swf?x\n");
    EXPECT_EQ(globals.preloadSwfs, (std::vector<std::string>{"file:///a/one.swf", "file:///b/two.swf?x"}));
}

TEST(SettingsFilesTest, UserFileKeysSwitchTheDiagnosticFiles)
{
    struct Case {
        const char* text;
        LogSettings expected;
    };
    auto with = [](auto change) {
        LogSettings settings;
        change(settings);
        return settings;
    };
    const Case cases[] = {
        {"PolicyFileLog=1", with([](LogSettings& s) { s.policyFileLog = true; })},
        // The longer key is the one a line names.
        {"PolicyFileLogAppend=1", with([](LogSettings& s) { s.policyFileLogAppend = true; })},
        {"ErrorReportingEnable=yes", with([](LogSettings& s) { s.errorReporting = true; })},
        {"TraceOutputFileEnable=1\nEnableLeakFile=true",
         with([](LogSettings& s) { s.traceOutputFile = s.leakFile = true; })},
        {"TraceOutputFileEnable=Yes", LogSettings{}},
        {"TraceOutputFileName=trace-1.txt", with([](LogSettings& s) { s.traceFileName = "trace-1.txt"; })},
        {"TraceOutputFileName = my_trace.log  \r\n", with([](LogSettings& s) { s.traceFileName = "my_trace.log"; })},
        // Anything but a plain name in the Logs folder is refused; an earlier name stays.
        {"TraceOutputFileName=a.txt\nTraceOutputFileName=../x.txt", with([](LogSettings& s) { s.traceFileName = "a.txt"; })},
        {"TraceOutputFileName=logs/trace.txt", LogSettings{}},
        {"TraceOutputFileName=/etc/passwd", LogSettings{}},
        {"TraceOutputFileName=..", LogSettings{}},
        {"TraceOutputFileName=trace log.txt", LogSettings{}},
        {"TraceOutputFileName=\nx", LogSettings{}},
    };
    for (const Case& c : cases) {
        JournalGlobals globals;
        settings::applyUserText(globals, c.text);
        const LogSettings& got = globals.logSettings;
        EXPECT_EQ(got.policyFileLog, c.expected.policyFileLog) << c.text;
        EXPECT_EQ(got.policyFileLogAppend, c.expected.policyFileLogAppend) << c.text;
        EXPECT_EQ(got.errorReporting, c.expected.errorReporting) << c.text;
        EXPECT_EQ(got.traceOutputFile, c.expected.traceOutputFile) << c.text;
        EXPECT_EQ(got.traceFileName, c.expected.traceFileName) << c.text;
        EXPECT_EQ(got.leakFile, c.expected.leakFile) << c.text;
    }
}

TEST(SettingsFilesTest, MarkedTextDecodesToUtf8)
{
    struct Case {
        std::string bytes;
        std::string text;
    };
    const Case cases[] = {
        {"\xEF\xBB\xBF" "AdaptRateMax=3", "AdaptRateMax=3"},
        {std::string("\xFF\xFE" "A\0=\0" "3\0", 8), "A=3"},
        {std::string("\xFE\xFF\0A\0=\0" "3", 8), "A=3"},
        {std::string("\xFF\xFE\xE9\0", 4), "\xC3\xA9"},
        {"plain", "plain"},
        // Unmarked 8-bit text is Mac OS Roman: 0x8E is e acute.
        {"x\x8E", "x\xC3\xA9"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(settings::decodeText(c.bytes), c.text) << c.text;
}

// Globals whose file manager reads the real files.
class FileReadingGlobals : public JournalGlobals {
public:
    std::unique_ptr<FileManager> createFileManager() override { return std::make_unique<ReadOnlyFiles>(); }
};

TEST(SettingsFilesTest, FilesOfTheFolderAreReadAndMissingOnesSkipped)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("vyr-settings-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    {
        std::ofstream oem(folder / "oem.cfg", std::ios::binary);
        oem << "\xFF\xFE" << std::string("A\0d\0a\0p\0t\0R\0a\0t\0e\0E\0n\0a\0b\0l\0e\0=\0" "1\0", 34);
    }
    FileReadingGlobals globals;
    readSettingsFiles(globals, folder.string());
    EXPECT_TRUE(globals.adaptRate.enabled);
    EXPECT_EQ(globals.fileLoggingMask(), 0u) << "no mms.cfg";
    {
        std::ofstream admin(folder / "mms.cfg", std::ios::binary);
        admin << "# logs\nEnableFileLogging=1\n";
    }
    readSettingsFiles(globals, folder.string());
    EXPECT_EQ(globals.fileLoggingMask(), 1u);
    FileReadingGlobals untouched;
    readSettingsFiles(untouched, "");
    readSettingsFiles(untouched, (folder / "absent").string());
    EXPECT_FALSE(untouched.adaptRate.enabled);
    JournalGlobals withoutFiles;
    readSettingsFiles(withoutFiles, folder.string());
    EXPECT_FALSE(withoutFiles.adaptRate.enabled) << "a platform without files reads none";
    std::filesystem::remove_all(folder);
}

// Keys both the user and the administrator know take the administrator's
// value; the OEM file, read last, may only lower the administrator's cache.
TEST(SettingsFilesTest, TheAdministratorFileFollowsTheUserFileAndTheOemFileComesLast)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("vyr-settings-order-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "mm.cfg") << "DisableIncrementalGC=1\nDisableDRC=1\n";
    std::ofstream(folder / "mms.cfg") << "DisableIncrementalGC=0\nAssetCacheSize=50\n";
    std::ofstream(folder / "oem.cfg") << "AssetCacheSize=100\n";
    FileReadingGlobals globals;
    globals.debuggerMode = true;
    readSettingsFiles(globals, folder.string());
    EXPECT_EQ(globals.settings.collector.mode, TVgc::CollectorMode::Incremental);
    EXPECT_FALSE(globals.settings.collector.drc) << "only the user file set it";
    EXPECT_EQ(globals.settings.assetCacheSizeMB, 50);
    std::filesystem::remove_all(folder);
}

class LogStartCountingGlobals : public FileReadingGlobals {
public:
    void startLogs() override { ++logStarts; }
    int logStarts = 0;
};

TEST(SettingsFilesTest, UserFileIsReadOnlyInDebuggerModeBeforeTheLogsStart)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("vyr-user-settings-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "mm.cfg") << "TraceOutputFileEnable=1\n";
    for (const bool debuggerMode : {false, true}) {
        LogStartCountingGlobals globals;
        globals.debuggerMode = debuggerMode;
        readSettingsFiles(globals, folder.string());
        EXPECT_EQ(globals.logSettings.traceOutputFile, debuggerMode);
        EXPECT_EQ(globals.logStarts, 1);
    }
    LogStartCountingGlobals noFolder;
    readSettingsFiles(noFolder, "");
    EXPECT_EQ(noFolder.logStarts, 0);
    std::filesystem::remove_all(folder);
}


SettingsRecord adminSettings(const std::string& text)
{
    JournalGlobals globals;
    settings::applyAdministratorText(globals, text);
    return globals.settings;
}

TEST(SettingsFilesTest, AKeyIsReadAtItsPrefixAndItsValueAfterSpacesAndEquals)
{
    struct Case {
        const char* text;
        int32_t traceLevel;
    };
    const Case cases[] = {
        {"AS3Trace=1", 1},
        {"  # AS3Trace=1", 0},
        {"=AS3Trace=1", 1},
        {"as3trace 1", 1},
        {"AS3TRACE==  1", 1},
        {"AS3Trace= =1", 1},
        {"AS3Trace:1", 0},
        // The key is the prefix: "Level=3" is no number.
        {"AS3TraceLevel=3", 0},
        {"AS3Trace=\n7", 7},
    };
    for (const Case& c : cases) {
        JournalGlobals globals;
        settings::applyUserText(globals, c.text);
        EXPECT_EQ(globals.settings.vm.traceLevel, c.traceLevel) << c.text;
    }
}

TEST(SettingsFilesTest, UserFileValuesLandWhereTheirReadersLook)
{
    JournalGlobals globals;
    settings::applyUserText(globals,
                            "MaxWarnings=\n5\nAS3Sampling=1\nAS3AutoStartSampling=yes\n"
                            "SuppressDebuggerExceptionDialogs=true\nDisableIncrementalGC=1\nDisableDRC=1\n"
                            "EnableIncrementalValidation=1\nAS3AllocationTracking=1\nSecurityDialogReportingEnable=1\n"
                            "ZTEShowFontFallbackEnable=1\nUseBrokerProcess=2\nPreloadSwf=a.swf\n");
    EXPECT_EQ(globals.settings.maxWarnings, 5);
    EXPECT_TRUE(globals.scriptSampling);
    EXPECT_TRUE(globals.scriptSamplingAtStart);
    EXPECT_TRUE(globals.suppressDebuggerExceptionDialogs);
    EXPECT_TRUE(globals.shouldSuppressExceptionDialogs(nullptr));
    EXPECT_EQ(globals.settings.collector.mode, TVgc::CollectorMode::NonIncremental);
    EXPECT_FALSE(globals.settings.collector.drc);
    EXPECT_TRUE(globals.settings.collector.incrementalValidation);
    EXPECT_TRUE(globals.settings.vm.allocationTracking);
    EXPECT_TRUE(globals.settings.securityDialogReporting);
    EXPECT_TRUE(globals.settings.fontFallbackShown);
    EXPECT_EQ(globals.settings.useBrokerProcess, 2);
    EXPECT_EQ(globals.preloadSwfs, std::vector<std::string>{"a.swf"});

    // The administrator's file, read later, has the last word.
    settings::applyAdministratorText(globals, "DisableIncrementalGC=0\nDisableDRC=no");
    EXPECT_EQ(globals.settings.collector.mode, TVgc::CollectorMode::Incremental);
    EXPECT_TRUE(globals.settings.collector.drc);
}

TEST(SettingsFilesTest, TheFallbackColourIsBaseSixteen)
{
    struct Case {
        const char* text;
        uint32_t color;
    };
    const Case cases[] = {
        {"", 0xff0000},
        {"ZTEShowFontFallbackColor=00ff7F", 0x00ff7f},
        {"ZTEShowFontFallbackColor=", 0xff0000},
        {"ZTEShowFontFallbackColor=green", 0},
        {"ZTEShowFontFallbackColor=\nabc", 0xabc},
    };
    for (const Case& c : cases) {
        JournalGlobals globals;
        settings::applyUserText(globals, c.text);
        EXPECT_EQ(globals.settings.fontFallbackColor, c.color) << c.text;
    }
}

TEST(SettingsFilesTest, AdministratorIntegersAreKeptInTheirRanges)
{
    for (const auto& [seconds, ms] : {std::pair{"-5", 1000}, {"0", 1000}, {"1", 1000}, {"30", 30000}, {"31", 30000}})
        EXPECT_EQ(adminSettings(std::string("NetworkRequestTimeout=") + seconds).networkRequestTimeoutMs, ms) << seconds;
    EXPECT_EQ(adminSettings("").networkRequestTimeoutMs, 0) << "not given";
    for (const auto& [value, mode] : {std::pair{"0", 2}, {"1", 0}, {"2", 1}, {"3", 0}})
        EXPECT_EQ(adminSettings(std::string("AS3JIT=") + value).vm.runMode, mode) << value;
    EXPECT_EQ(adminSettings("").vm.runMode, 2);
    for (const auto& [text, limit] : {std::pair{"LocalStorageLimit=3", 3}, {"LocalStorageLimit=3\nLocalStorageLimit=6", 3},
                                      {"LocalStorageLimit=0", 0}, {"LocalStorageLimit=-1", -1}})
        EXPECT_EQ(adminSettings(text).localStorageLimit, limit) << text;
    for (const auto& [text, matching] : {std::pair{"LegacyDomainMatching=1", 3}, {"LegacyDomainMatching=0", 2},
                                         {"LegacyDomainMatching=1\nLegacyDomainMatching=2", 3}, {"", 0}})
        EXPECT_EQ(adminSettings(text).legacyDomainMatching, matching) << text;
    const SettingsRecord caches = adminSettings("CacheSizeBindings=70000\nCacheSizeMethods=8\nCacheSizeMetadata=2");
    EXPECT_EQ(caches.vm.cacheSizes.bindings, 70000 & 0xffff);
    EXPECT_EQ(caches.vm.cacheSizes.methods, 8);
    EXPECT_EQ(caches.vm.cacheSizes.metadata, 2);
    JournalGlobals globals;
    settings::applyAdministratorText(globals, "ScriptStuckTimeout=15");
    EXPECT_EQ(globals.scriptTimeoutOverrideMs, 15000);
}

TEST(SettingsFilesTest, ThreeStateKeysKeepZeroForNotGiven)
{
    struct Case {
        const char* text;
        int32_t thirdPartyStorage;
        int32_t vm1Loading;
    };
    const Case cases[] = {
        {"", 0, 0},
        {"ThirdPartyStorage=1\nDisableVM1Loading=true", 1, 1},
        {"ThirdPartyStorage=0\nDisableVM1Loading=no", 2, 2},
    };
    for (const Case& c : cases) {
        const SettingsRecord read = adminSettings(c.text);
        EXPECT_EQ(read.thirdPartyStorage, c.thirdPartyStorage) << c.text;
        EXPECT_EQ(read.disableVM1Loading, c.vm1Loading) << c.text;
    }
    EXPECT_EQ(adminSettings("").muteAccelerometer, SettingsRecord::kAccelerometerNotGiven);
    EXPECT_EQ(adminSettings("MuteAccelerometer=0").muteAccelerometer, 0);
}

TEST(SettingsFilesTest, AdministratorTextsAndDomainLists)
{
    const SettingsRecord read = adminSettings(
        "ProductDisabled=Alpha\nProductDisabled=BETA\n"
        "ProductDownloadBaseUrl=https://a.test/\nProductDownloadBaseUrl=[beta]https://b.test/\n"
        "FileUploadEnabledDomain=one.test\nFileUploadEnabledDomain=Two.test\n"
        "EnableSocketsTo=\nEnableSocketsTo=s.test\nSilentAutoUpdateServerDomain\nRTMFPTURNProxy=turn.test:3478  \n");
    EXPECT_EQ(read.disabledProducts, "alpha,beta");
    EXPECT_EQ(read.productDownloadBaseUrls, "[default]https://a.test/[beta]https://b.test/");
    EXPECT_EQ(read.uploadDomains, (std::vector<std::string>{"Two.test", "one.test"})) << "latest first";
    EXPECT_EQ(read.socketHosts, (std::vector<std::string>{"s.test", ""})) << "an empty host too";
    EXPECT_TRUE(read.silentUpdateServerDomainGiven);
    EXPECT_EQ(read.rtmfpTurnProxy, "turn.test:3478");

    JournalGlobals globals;
    globals.settings = read;
    EXPECT_TRUE(globals.isUploadDomainEnabled("two.TEST"));
    EXPECT_FALSE(globals.isUploadDomainEnabled("three.test"));
    EXPECT_FALSE(globals.isUploadDomainEnabled(nullptr));
    EXPECT_FALSE(globals.isDownloadDomainEnabled("one.test"));
}

TEST(SettingsFilesTest, TheSettingsHostMustLieInASettingsDomain)
{
    const SettingsRecord defaults;
    struct Case {
        const char* host;
        bool accepted;
    };
    const Case cases[] = {
        {"vyr.invalid", true},
        {"eu.settings.vyr.invalid", true},
        {"a-1.vyr.invalid", true},
        {"VYR.INVALID", false},
        {"evilvyr.invalid", false},
        {"vyr.invalid.test", false},
        {"a_b.vyr.invalid", false},
        {"x.vyr.invalid/path", false},
        {"", false},
    };
    for (const Case& c : cases) {
        const SettingsRecord read = adminSettings(std::string("SettingsHost=") + c.host);
        EXPECT_EQ(read.settingsPageUrl,
                  c.accepted ? std::string("https://") + c.host + "/zephylplayer/" : defaults.settingsPageUrl)
            << c.host;
        EXPECT_EQ(read.settingsSiteUrl, c.accepted ? std::string("https://") + c.host : defaults.settingsSiteUrl) << c.host;
    }
}

TEST(SettingsFilesTest, AdministratorSwitchesBarOnlyOtherContent)
{
    using Query = bool (PlatformGlobals::*)(const SecurityContext*) const;
    const struct {
        const char* key;
        Query query;
    } cases[] = {
        {"AVHardwareDisable", &PlatformGlobals::isAVHardwareDisabled},
        {"LocalFileReadDisable", &PlatformGlobals::isLocalFileReadDisabled},
        {"FileUploadDisable", &PlatformGlobals::isFileUploadDisabled},
        {"FileDownloadDisable", &PlatformGlobals::isFileDownloadDisabled},
        {"FullScreenDisable", &PlatformGlobals::isFullScreenDisabled},
        {"FullScreenInteractiveDisable", &PlatformGlobals::isFullScreenInteractiveDisabled},
        {"DisableDeviceFontEnumeration", &PlatformGlobals::isDeviceFontEnumerationDisabled},
    };
    for (const auto& c : cases) {
        JournalGlobals globals;
        EXPECT_FALSE((globals.*c.query)(nullptr)) << c.key;
        settings::applyAdministratorText(globals, std::string(c.key) + "=1");
        EXPECT_TRUE((globals.*c.query)(nullptr)) << c.key;
    }
}

TEST(SettingsFilesTest, ALocalPathIsTrustedBelowAnEntryOfATrustList)
{
    JournalGlobals globals;
    EXPECT_EQ(globals.isLocalPathTrusted("/data/app"), 0) << "the lists start empty";
    globals.settings.adminTrustedPaths = {"/data/app"};
    globals.settings.userTrustedPaths = {"/home/u"};
    struct Case {
        const char* path;
        int32_t answer;
    };
    const Case cases[] = {
        {"/data/app", 3},   {"/data/app/x.swf", 3}, {"file:///data/app/a%20b.swf", 3}, {"/data/apple", 0},
        {"/data", 0},       {"/home/u/m.swf", 3},   {nullptr, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(globals.isLocalPathTrusted(c.path), c.answer) << (c.path ? c.path : "null");
    settings::applyAdministratorText(globals, "AllowUserLocalTrust=0");
    EXPECT_EQ(globals.isLocalPathTrusted("/home/u/m.swf"), 0);
    EXPECT_EQ(globals.localTrustAnswer(), 0);
    EXPECT_TRUE(globals.settings.trustListsLoaded);
}

TEST(SettingsFilesTest, VerboseWordsAndEverything)
{
    struct Case {
        const char* text;
        uint32_t flags;
    };
    const Case cases[] = {
        {"AS3Verbose=1", 0xFFFFFFFF},
        {"AS3Verbose = yes", 0xFFFFFFFF},
        {"AS3Verbose=parse,verify", 0x60000000},
        {"AS3Verbose=builtins,execpolicy,nonsense\ninterp", 0x82000000},
        {"AS3Verbose=", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(adminSettings(c.text).vm.verboseFlags, c.flags) << c.text;
    EXPECT_TRUE(adminSettings("AS3Verbose=memstats").vm.memoryStatistics);
}

SettingsRecord oemSettingsRecord(const std::string& text, const std::string& admin = "")
{
    JournalGlobals globals;
    settings::applyAdministratorText(globals, admin);
    settings::applyOemText(globals, text);
    return globals.settings;
}

TEST(SettingsFilesTest, OemValues)
{
    EXPECT_EQ(oemSettingsRecord("").screenDpi, 72);
    EXPECT_EQ(oemSettingsRecord("ScreenDPI=326").screenDpi, 326);
    EXPECT_EQ(oemSettingsRecord("GPUMinSizePixels=-3").gpuMinSizePixels, 0);
    EXPECT_EQ(oemSettingsRecord("GPUMinSizePixels=64").gpuMinSizePixels, 64);
    // The administrator's size stays when it is the smaller.
    for (const auto& [admin, oem] : {std::pair{"50", "100"}, {"100", "50"}}) {
        const SettingsRecord read =
            oemSettingsRecord(std::string("AssetCacheSize=") + oem, std::string("AssetCacheSize=") + admin);
        EXPECT_TRUE(read.assetCacheSizeGiven);
        EXPECT_EQ(read.assetCacheSizeMB, 50) << admin << " then " << oem;
    }
    EXPECT_EQ(oemSettingsRecord("AssetCacheSize=80").assetCacheSizeMB, 80);
    // Without a mark, 8-bit text is Mac OS Roman: 0x8E is e acute.
    EXPECT_EQ(oemSettingsRecord(settings::decodeText("FullScreenExitMessage=Caf\x8E ")).fullScreenExitMessage,
              "Caf\xC3\xA9");
}

// The platform's hook hears the OEM lines that no key of the player's reads.
class OemLineGlobals : public JournalGlobals {
public:
    void readOemLine(std::string_view line) override { lines.emplace_back(line); }
    std::vector<std::string> lines;
};

TEST(SettingsFilesTest, OemLinesOfNoKnownKeyGoToThePlatform)
{
    OemLineGlobals globals;
    settings::applyOemText(globals, "ScreenDPI=160\r\n  DeviceTweak = 3\n# Other=1\nMaxWarnings=5\nAdaptRateMaxed");
    EXPECT_EQ(globals.settings.screenDpi, 160);
    EXPECT_EQ(globals.lines, (std::vector<std::string>{"DeviceTweak = 3", "MaxWarnings=5"}))
        << "a key of another file is the platform's here; a longer known key is the known key";
}

class SettingsHeapTest : public TVgc::HeapFixture {};

TEST_F(SettingsHeapTest, HeapLimitsAndCollectorOptionsAreSetOnThePageHeap)
{
    const TVgc::HeapSettings before = heap->settings();
    JournalGlobals globals;
    settings::applyOemText(globals, "HeapSoftLimit=0\nHeapHardLimit=4097");
    EXPECT_EQ(heap->settings().heapSoftLimit, before.heapSoftLimit) << "0 keeps the heap's own";
    EXPECT_EQ(heap->settings().heapLimit, 256u) << "the megabytes are taken modulo 4096";
    settings::applyOemText(globals, "HeapSoftLimit=64");
    EXPECT_EQ(heap->settings().heapSoftLimit, 64u * 256);
    EXPECT_EQ(globals.settings.heapSoftLimitPages, 64u * 256);
    settings::applyAdministratorText(globals, "GCOption=-memstats\nGCOption=-nonsense");
    EXPECT_TRUE(heap->settings().gcstats);
    heap->mutableSettings() = before;
}

} // namespace
} // namespace coreplayer
