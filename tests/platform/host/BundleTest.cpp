/*
 * Checks Bundle against small descriptor and settings files written to a real folder. The fixture
 * makes an empty folder for each test, the test writes the XML it needs, and only then is a Bundle
 * built on that folder's path. Lookups of single values answer with an optional, lookups of lists
 * with a vector that is empty when there is nothing to give.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/host/bundle/Bundle.h"

namespace host {
namespace {

class BundleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps two runs of the same test at the same time out of each other's
        // folder.
        folder = std::filesystem::temp_directory_path()
                 / (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-"
                    + std::to_string(getpid()));
        std::filesystem::create_directories(folder / "META-INF");
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    void write(const char* name, const char* text)
    {
        // The stream closes when the method returns, so the text is in the file before a Bundle
        // can look for it.
        std::ofstream out(folder / name);
        out << text;
    }

    std::filesystem::path folder;
};

TEST_F(BundleTest, DescriptorSettingsAndSettingsListsAreRead)
{
    write("META-INF/application.xml", R"(<?xml version="1.0" encoding="utf-8"?>
<application xmlns="urn:example:application">
  <id>game</id>
  <initialWindow><renderMode>direct</renderMode><depthAndStencil>true</depthAndStencil></initialWindow>
</application>)");
    write("Info.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>CFBundleName</key><string>Game</string>
  <key>UIBackgroundModes</key><array><string>audio</string><string>fetch</string></array>
</dict></plist>)");
    Bundle bundle(folder.string());
    EXPECT_EQ(bundle.descriptorSetting("initialWindow", "renderMode"), "direct");
    EXPECT_EQ(bundle.descriptorSetting("initialWindow", "depthAndStencil"), "true");
    // The section exists but the setting does not, which must differ from a setting with empty
    // text.
    EXPECT_EQ(bundle.descriptorSetting("initialWindow", "fullScreen"), std::nullopt);
    EXPECT_EQ(bundle.settingsList("UIBackgroundModes"), (std::vector<std::string>{"audio", "fetch"}));
    EXPECT_TRUE(bundle.settingsList("CFBundleName").empty()) << "not an array";
    EXPECT_TRUE(bundle.settingsList("Missing").empty());
}

TEST_F(BundleTest, MissingOrMalformedFilesGiveNoSettings)
{
    // The text ends with two elements still open, so even the complete renderMode element must not
    // be answered. Info.plist is not written at all, which is the missing file of the second
    // check.
    write("META-INF/application.xml", "<application><initialWindow><renderMode>gpu</renderMode>");
    Bundle bundle(folder.string());
    EXPECT_EQ(bundle.descriptorSetting("initialWindow", "renderMode"), std::nullopt);
    EXPECT_TRUE(bundle.settingsList("UIBackgroundModes").empty());
}

} // namespace
} // namespace host
