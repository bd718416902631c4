// The home screen's choices outlive the process that made them: the main
// program runs the game headless over a store that counts eight earlier
// visits, a touch file answers the rating pop-up with Yes, switches the
// music on and off and saves smoke-off with the second rotation on the
// home settings panel, and the process is killed outright the moment the
// store's file holds the last of them. With its counter set to 25 that
// store is the next start's, once in a second process, whose own save on
// the panel shows what it loaded, and once on the fixture, where the test
// can ask what the game shows.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "player/storage/shared/SharedObjectFile.h"
#include "tests/game/menus/HomeMenuFixture.h"
#include "tests/game/menus/KilledProgram.h"
#include "tests/game/menus/WeaponMenuFixture.h"

namespace vyr::game::test {
namespace {

// The bundle's application id names the program's storage folder.
constexpr const char* kStoreFile = "vyr/Library/Application Support/com.example.vyr.trelbow/Local Store/"
                                   "#SharedObjects/game.swf/trelbowCuriova.sol";

// A key of the store's file with its value as AMF3 writes them: the key an
// inline string, one byte of length below 64 bytes, an int below 128 one
// byte after its marker.
std::string entry(const std::string& key, const std::string& value) { return char(key.size() * 2 + 1) + key + value; }
std::string amf3Int(int value) { return std::string{'\x04', char(value)}; }
const std::string kAmf3True{'\x03'};

class HomeOptionsAcrossRunsTest : public HomeMenuFixture {
protected:
    // A store's file as the game's flush leaves it: its body's data is that
    // of an AMF3 object, each entry followed by a zero byte.
    static void writeStore(const std::filesystem::path& file, const std::vector<std::string>& entries)
    {
        std::string data{'\0', '\0', '\0', '\x03'};
        for (const std::string& written : entries)
            data += written + '\0';
        std::string contents;
        ASSERT_TRUE(coreplayer::SharedObjectFile::compose("trelbowCuriova", 0, data, "", contents));
        ASSERT_NO_FATAL_FAILURE(writeFile(file, contents));
    }

    static void setInt(const std::filesystem::path& file, const std::string& key, int value)
    {
        std::string contents = KilledProgram::readAll(file);
        const std::string head = entry(key, "\x04");
        const size_t at = contents.find(head);
        ASSERT_NE(at, std::string::npos) << key << " is not in " << file;
        contents[at + head.size()] = char(value);
        ASSERT_NO_FATAL_FAILURE(writeFile(file, contents));
    }

    static void writeFile(const std::filesystem::path& file, const std::string& contents)
    {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        ASSERT_TRUE(out.write(contents.data(), std::streamsize(contents.size())).flush()) << file;
    }

    // The page opener the program finds on its path writes down each page.
    std::string openerOnPath()
    {
        const std::filesystem::path bin = folder / "bin";
        std::filesystem::create_directories(bin);
        std::ofstream script(bin / "xdg-open");
        script << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << opened().string() << "'\n";
        script.close();
        std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
        const char* path = std::getenv("PATH");
        return "PATH=" + bin.string() + ":" + (path ? path : "/usr/bin:/bin");
    }

    std::filesystem::path opened() const { return folder / "opened.txt"; }

    std::string stored(const std::string& key) { return get("mySharedObject.data." + key); }
};

// The eighth earlier visit opens the rating pop-up and its Yes is kept: the
// 25th keeps it closed. Rotated left, smoke off on all six weapons and the
// music off come back as the next start reads them.
TEST_F(HomeOptionsAcrossRunsTest, TheHomeScreensChoicesComeBackAfterTheProcessIsKilled)
{
    const std::filesystem::path device = folder / "device";
    const std::filesystem::path storeFile = device / kStoreFile;
    ASSERT_NO_FATAL_FAILURE(writeStore(storeFile, {entry("visitCounter", amf3Int(8)),
                                                   entry("hint01CheckedData", kAmf3True),
                                                   entry("hint02CheckedData", kAmf3True),
                                                   entry("hint03CheckedData", kAmf3True),
                                                   entry("hint04CheckedData", kAmf3True)}));
    KilledProgram program(device, folder / "run.txt", {openerOnPath()});
    std::filesystem::path saved;
    ASSERT_NO_FATAL_FAILURE(
        program.runUntilStoreHolds(HOME_OPTIONS_TOUCHES, entry("smokeEffectsCoachGunData", amf3Int(2)), saved));
    ASSERT_EQ(saved, storeFile);
    ASSERT_NO_FATAL_FAILURE(setInt(storeFile, "visitCounter", 25));
    KilledProgram::copyStore(storeFile, runtimeHost->storageFolder());

    // The panel opens under no pop-up, and Save writes the rotation the start loaded.
    ASSERT_NO_FATAL_FAILURE(
        program.runUntilStoreHolds(HOME_OPTIONS_KEPT_TOUCHES, entry("smokeEffectsCoachGunData", amf3Int(1)), saved));
    const std::string secondRun = KilledProgram::readAll(saved);
    EXPECT_NE(secondRun.find(entry("rotate180Data", amf3Int(2))), std::string::npos);
    EXPECT_NE(secondRun.find(entry("visitCounter", amf3Int(26))), std::string::npos);
    EXPECT_NE(secondRun.find(entry("hasRatedData", kAmf3True)), std::string::npos);

    ASSERT_NO_FATAL_FAILURE(startHome());
    // One page, the first run's Yes.
    EXPECT_EQ(KilledProgram::readAll(opened()), get("rateLink") + "\n");
    EXPECT_EQ(get("visitCount"), "25");
    EXPECT_EQ(get("rateAll.visible"), "false");
    const std::string traces = takeTraces();
    EXPECT_EQ(count(traces, "has the user rated? true"), 1) << traces;
    EXPECT_EQ(count(traces, "here comes the pop up"), 0) << traces;

    EXPECT_EQ(stored("rotate180Data"), "2");
    EXPECT_EQ(get("stage.orientation"), "rotatedLeft");
    EXPECT_EQ(get("settings_Menu_All_Home.settings_tab_Options_01.settings_btn_rotation_02.currentFrame"), "2");
    for (const MenuWeapon* weapon : kEnterableWeapons)
        EXPECT_EQ(stored(std::string("smokeEffects") + weapon->suffix + "Data"), "2") << weapon->suffix;
    EXPECT_EQ(stored("playHomeMusicData"), "2");
    EXPECT_EQ(get("playHomeMusic"), "2");
    runSeconds(kEntrySeconds);
    EXPECT_EQ(get("musicIsPlaying"), "false");

    ASSERT_NO_FATAL_FAILURE(leaveHome());
    EXPECT_EQ(call("killAllEventsOfWeaponSelectScreen"), "undefined");
    EXPECT_EQ(call("gotoAndStop", {string(kCapRevolver.label)}), "undefined");
    runFrames(1);
    EXPECT_EQ(get(std::string(kSecondPage) + ".settings_btn_Smoke.currentFrame"), "1");
    EXPECT_EQ(get("stage_ColtNavy.simulateSmokeEffects"), "false");
}

} // namespace
} // namespace vyr::game::test
