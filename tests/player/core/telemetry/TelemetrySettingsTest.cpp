// The telemetry settings: each key's value rules, the settings-file lines,
// the bundle's two file names before the companion record, and the
// password kept only as its digest.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "player/core/player/TelemetrySettings.h"
#include "tests/player/core/ReadOnlyFiles.h"

namespace coreplayer {
namespace {

TEST(TelemetrySettingsTest, AddressesAndTheirRefusals)
{
    struct Case {
        const char* value;
        const char* host;
        int32_t port;
    } const cases[] = {
        {"peer:99", "peer", 99},
        {"peer", "peer", 7934},
        {"peer:0", "old", 1},
        {"peer:65536", "old", 1},
        {":99", "old", 1},
        {"a:b:c", "old", 1},
        {"", "old", 1},
        {"peer:80x", "peer", 80},
        {"peer:-5", "old", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        TelemetrySettings settings;
        settings.host = "old";
        settings.port = c.port == 7934 ? 7934 : 1;
        settings.set("TelemetryAddress", c.value);
        EXPECT_EQ(settings.host, c.host);
        EXPECT_EQ(settings.port, c.port);
    }
}

TEST(TelemetrySettingsTest, SwitchesAndTheirWords)
{
    struct Case {
        const char* key;
        const char* value;
        bool TelemetrySettings::*flag;
        bool on;
    } const cases[] = {
        {"SamplerEnabled", "TRUE", &TelemetrySettings::samplerEnabled, false},
        {"SamplerEnabled", "standby", &TelemetrySettings::samplerEnabled, true},
        {"Dudud3ACapture", "standby", &TelemetrySettings::gpuCapture, true},
        {"CPUCapture", "standby", &TelemetrySettings::cpuCapture, false},
        {"CPUCapture", "on", &TelemetrySettings::cpuCapture, true},
        {"DisplayObjectCapture", "yes", &TelemetrySettings::displayObjectCapture, true},
        {"AllGCAllocationTraces", "1", &TelemetrySettings::allGcAllocationTraces, true},
        {"ScriptObjectAllocationTraces", "true", &TelemetrySettings::scriptObjectAllocationTraces, true},
        {"cpucapture", "on", &TelemetrySettings::cpuCapture, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        TelemetrySettings settings;
        settings.set(c.key, c.value);
        EXPECT_EQ(settings.*c.flag, c.on);
    }
    TelemetrySettings settings;
    settings.set("GCAllocationTracesThreshold", "4096");
    EXPECT_EQ(settings.gcAllocationTracesThreshold, 4096);
    settings.set(nullptr, "1");
    settings.set("CPUCapture", nullptr);
    EXPECT_FALSE(settings.cpuCapture);
}

TEST(TelemetrySettingsTest, FileLines)
{
    TelemetrySettings settings;
    settings.applyFileText("telemetryaddress = peer:99\r\n"
                           "# CPUCapture=on\n"
                           "  12 CPUCapture=on   \n"
                           "GCAllocationTracesThreshold=77\n"
                           "SamplerEnabled=standby\n"
                           "TelemetryAddress=later:5\n"
                           "NoSuchKey=1\n");
    EXPECT_EQ(settings.host, "later");
    EXPECT_EQ(settings.port, 5);
    EXPECT_TRUE(settings.cpuCapture);
    EXPECT_TRUE(settings.samplerEnabled);
    EXPECT_EQ(settings.gcAllocationTracesThreshold, TelemetrySettings::kDefaultAllocationTraceThreshold)
        << "not read from files";
}

// The digest's key is preferred; the clear key still works for older files.
TEST(TelemetrySettingsTest, OnlyThePasswordsDigestIsKept)
{
    // FIPS 180-4's "abc".
    const TelemetrySettings::Digest abc = telemetrySha256("abc");
    EXPECT_EQ(abc[0], 0xBA);
    EXPECT_EQ(abc[31], 0xAD);
    TelemetrySettings settings;
    EXPECT_FALSE(settings.hasPassword());
    settings.applyFileText("TelemetryPassword=abc\n");
    EXPECT_EQ(settings.passwordDigest(), abc);
    TelemetrySettings preferred;
    preferred.applyFileText("TelemetryPasswordDigest = "
                            "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD\n"
                            "TelemetryPassword=other\n");
    EXPECT_EQ(preferred.passwordDigest(), abc);
}

class TelemetrySettingsFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = std::filesystem::temp_directory_path() / ("vyr-telemetry-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        TelemetrySettings::companion().host = "companion";
    }
    void TearDown() override
    {
        TelemetrySettings::companion() = TelemetrySettings();
        std::filesystem::remove_all(folder);
    }
    void write(const char* name, const std::string& text) { std::ofstream(folder / name) << text; }

    std::filesystem::path folder;
    ReadOnlyFiles files;
};

TEST_F(TelemetrySettingsFilesTest, TheBundlesFilesComeBeforeTheCompanion)
{
    EXPECT_EQ(TelemetrySettings::readForPlayer(&files, folder.string()).host, "companion");
    write("telemetry.cfg", "TelemetryAddress=second\n");
    EXPECT_EQ(TelemetrySettings::readForPlayer(&files, folder.string()).host, "second");
    write(".telemetry.cfg", "TelemetryAddress=first\n");
    EXPECT_EQ(TelemetrySettings::readForPlayer(&files, folder.string()).host, "first");
    // An empty file still counts as read.
    write(".telemetry.cfg", "");
    EXPECT_EQ(TelemetrySettings::readForPlayer(&files, folder.string()).host, "");
    EXPECT_EQ(TelemetrySettings::readForPlayer(nullptr, folder.string()).host, "companion");
}

} // namespace
} // namespace coreplayer
