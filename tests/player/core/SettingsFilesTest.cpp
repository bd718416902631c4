#include "RecordingPlayer.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "player/core/player/SettingsFiles.h"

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

TEST(SettingsFilesTest, FilesOfTheFolderAreReadAndMissingOnesSkipped)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("vyr-settings-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    {
        std::ofstream oem(folder / "oem.cfg", std::ios::binary);
        oem << "\xFF\xFE" << std::string("A\0d\0a\0p\0t\0R\0a\0t\0e\0E\0n\0a\0b\0l\0e\0=\0" "1\0", 34);
    }
    JournalGlobals globals;
    readSettingsFiles(globals, folder.string());
    EXPECT_TRUE(globals.adaptRate.enabled);
    EXPECT_EQ(globals.fileLoggingMask(), 0u) << "no mms.cfg";
    {
        std::ofstream admin(folder / "mms.cfg", std::ios::binary);
        admin << "# logs\nEnableFileLogging=1\n";
    }
    readSettingsFiles(globals, folder.string());
    EXPECT_EQ(globals.fileLoggingMask(), 1u);
    JournalGlobals untouched;
    readSettingsFiles(untouched, "");
    readSettingsFiles(untouched, (folder / "absent").string());
    EXPECT_FALSE(untouched.adaptRate.enabled);
    std::filesystem::remove_all(folder);
}

class LogStartCountingGlobals : public JournalGlobals {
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

} // namespace
} // namespace coreplayer
