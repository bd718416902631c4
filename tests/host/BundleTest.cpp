/*
 * Writes small descriptor, property list and image files into a temporary folder and checks what a
 * Bundle opened on that folder answers. The files a Bundle is to read are written before it is
 * made. Absent or unreadable input is expected to give empty answers, not errors. Two further
 * groups work without a folder, on the XML reader's depth bound and on the freeing of very deep
 * trees.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "host/bundle/Bundle.h"

namespace host {
namespace {

class BundleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test's name and the process id keep tests and parallel runs out of each other's
        // files, which matters because several tests look for files that must be absent.
        folder = std::filesystem::temp_directory_path()
                 / (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-"
                    + std::to_string(getpid()));
        std::filesystem::create_directories(folder / "META-INF" / "VYR");
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // The name may lead into a subfolder, but that folder must exist, since ofstream creates none;
    // SetUp makes META-INF/VYR for the descriptor.
    void write(const char* name, const char* text)
    {
        std::ofstream out(folder / name);
        out << text;
    }

    std::filesystem::path folder;
};

TEST_F(BundleTest, DescriptorSettingsAndSettingsListsAreRead)
{
    write("META-INF/VYR/application.xml", R"(<?xml version="1.0" encoding="utf-8"?>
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
    // A setting that is absent is nullopt, which a caller can tell from one that is present and
    // empty.
    EXPECT_EQ(bundle.descriptorSetting("initialWindow", "fullScreen"), std::nullopt);
    EXPECT_EQ(bundle.settingsList("UIBackgroundModes"), (std::vector<std::string>{"audio", "fetch"}));
    EXPECT_TRUE(bundle.settingsList("CFBundleName").empty()) << "not an array";
    EXPECT_TRUE(bundle.settingsList("Missing").empty());
}

TEST_F(BundleTest, MissingOrMalformedFilesGiveNoSettings)
{
    // renderMode is complete in itself, but the elements around it are never closed, so the whole
    // document is refused and no part of it is used. Info.plist is not written at all.
    write("META-INF/VYR/application.xml", "<application><initialWindow><renderMode>gpu</renderMode>");
    Bundle bundle(folder.string());
    EXPECT_EQ(bundle.descriptorSetting("initialWindow", "renderMode"), std::nullopt);
    EXPECT_TRUE(bundle.settingsList("UIBackgroundModes").empty());
}

// Nesting: a document as deep as the reader allows is read; one level more,
// or the 200,000 levels of a hostile descriptor, gives no tree at all.
TEST(XmlTreeTest, ElementsNestedDeeperThanTheBoundAreRefused)
{
    // Opens all levels and then closes them: nested(2) gives "<a><a></a></a>".
    const auto nested = [](size_t depth) {
        std::string text;
        for (size_t level = 0; level < depth; ++level)
            text += "<a>";
        for (size_t level = 0; level < depth; ++level)
            text += "</a>";
        return text;
    };
    const struct {
        size_t depth;
        bool read;
    } cases[] = {{1, true}, {kMaxXmlDepth, true}, {kMaxXmlDepth + 1, false}, {200000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.depth);
        EXPECT_EQ(parseXml(nested(c.depth)) != nullptr, c.read);
    }
}

// A tree built by hand far deeper than any stack could recurse is freed.
TEST(XmlTreeTest, ADeepTreeIsFreedWithoutRecursion)
{
    auto root = std::make_unique<XmlNode>();
    // A plain pointer to the deepest node. It stays valid as the tree grows because its parent
    // owns the node on the heap.
    XmlNode* leaf = root.get();
    for (int level = 0; level < 1000000; ++level) {
        leaf->children.push_back(std::make_unique<XmlNode>());
        leaf = leaf->children.back().get();
    }
    // Freeing children from within their parent's destructor would take a stack frame or more for
    // each of the million levels.
    root.reset();
    SUCCEED();
}

TEST_F(BundleTest, InfoValuesConvertAsThePlatformsObjectsDo)
{
    write("Info.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>yes</key><string>YES</string>
  <key>padded</key><string>  +007x</string>
  <key>no</key><string>NO</string>
  <key>zeros</key><string>-000</string>
  <key>word</key><string>true</string>
  <key>big</key><string>99999999999</string>
  <key>negative</key><string> -42abc</string>
  <key>integer</key><integer>12</integer>
  <key>real</key><real>-2.75</real>
  <key>zero</key><integer>0</integer>
  <key>minus</key><integer>-5</integer>
  <key>wide</key><integer>4294967298</integer>
  <key>huge</key><real>3e10</real>
  <key>on</key><true/>
  <key>off</key><false/>
  <key>list</key><array><string>a</string></array>
</dict></plist>)");
    Bundle bundle(folder.string());
    struct Case {
        const char* key;
        bool boolValue;
        int32_t intValue;
    };
    // Strings are read as a number prefix: "  +007x" gives 7, and 99999999999 is held at
    // 2147483647. An integer element instead keeps its low 32 bits, so 4294967298 = 2^32 + 2 gives
    // 2. A real drops its fraction, -2.75 to -2, and 3e10 gives 0. As a bool, "-000" is false
    // while "true" and "YES" are true, though both have the int value 0.
    const Case cases[] = {
        {"yes", true, 0},      {"padded", true, 7},        {"no", false, 0},          {"zeros", false, 0},
        {"word", true, 0},     {"big", true, 2147483647},  {"negative", true, -42}, {"integer", true, 12},
        {"real", true, -2},    {"zero", false, 0},         {"on", true, 1},           {"off", false, 0},
        {"minus", true, -5},   {"wide", true, 2},         {"huge", true, 0},
        {"list", false, 0},
    };
    for (const Case& c : cases) {
        const auto value = bundle.infoValue(c.key);
        // Fatal because the value is dereferenced right after.
        ASSERT_TRUE(value) << c.key;
        EXPECT_EQ(value->boolValue(), c.boolValue) << c.key;
        EXPECT_EQ(value->intValue(), c.intValue) << c.key;
    }
    EXPECT_TRUE(bundle.infoValue("yes")->isString());
    EXPECT_FALSE(bundle.infoValue("integer")->isString());
    EXPECT_FALSE(bundle.infoValue("absent"));
}

TEST_F(BundleTest, ResourcesAreFilesOfTheBundlesFolder)
{
    write("Default-568h@2x.png", "png");
    // The folder exists under the very name asked for below, so a mere check for existence would
    // wrongly find it.
    std::filesystem::create_directories(folder / "en.lproj");
    Bundle bundle(folder.string());
    EXPECT_EQ(bundle.resourcePath("Default-568h@2x.png"), (folder / "Default-568h@2x.png").string());
    EXPECT_EQ(bundle.resourcePath("Default.png"), std::nullopt);
    EXPECT_EQ(bundle.resourcePath("en.lproj"), std::nullopt) << "a folder is no resource";
}

TEST_F(BundleTest, ImagesAreFoundAtTheScreensScaleFirst)
{
    write("Default.png", "png");
    write("Default@2x.png", "png");
    write("Splash@3x.png", "png");
    write("Logo.jpg", "jpg");
    Bundle bundle(folder.string());
    struct Case {
        const char* name;
        double scale;
        const char* file;  // null: none
    };
    // A name without an extension is taken as a png, so "Logo" does not find Logo.jpg. The file
    // with the screen's own scale comes first, then the one without a scale: at 3, "Default" gives
    // Default.png and not the @2x file. "Splash" at 2 finds nothing, because its sole file is for
    // scale 3.
    const Case cases[] = {
        {"Default", 2, "Default@2x.png"}, {"Default.png", 2, "Default@2x.png"}, {"Default", 1, "Default.png"},
        {"Default", 3, "Default.png"},    {"Splash@3x.png", 3, "Splash@3x.png"}, {"Splash", 2, nullptr},
        {"Logo.jpg", 2, "Logo.jpg"},      {"Logo", 2, nullptr},
    };
    for (const Case& c : cases) {
        const auto path = bundle.imagePath(c.name, c.scale);
        EXPECT_EQ(path, c.file ? std::optional((folder / c.file).string()) : std::nullopt) << c.name << " " << c.scale;
    }
}

TEST_F(BundleTest, TheExecutableIsNamedByTheInfoDictionaryOrIsThisProgram)
{
    Bundle unnamed(folder.string());
    // With no Info.plist the answer is the running program's own name, so this check depends on
    // what the test program is called.
    EXPECT_EQ(unnamed.executableName(), "test_host");
    write("Info.plist", R"(<plist version="1.0"><dict><key>CFBundleExecutable</key><string>Game</string></dict></plist>)");
    // A second Bundle, made once the file is there; the first was opened on an empty folder.
    Bundle named(folder.string());
    EXPECT_EQ(named.executableName(), "Game");
}

} // namespace
} // namespace host
