/*
 * Checks how key=value text becomes strings, arrays and truth values, and where the process's own
 * preferences lie. Most tests build a UserDefaults straight from a string and touch no file. Those
 * that install a device profile or a container share process-wide state, so they put nullptr back
 * before the installed local object goes.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "host/defaults/UserDefaults.h"
#include "host/container/ApplicationContainer.h"
#include "host/uikit/DeviceProfile.h"

namespace host {
namespace {

TEST(UserDefaultsTest, LinesGiveValuesAndRepeatedKeysArrays)
{
    // Among the good lines stand a comment, a CRLF ending, an empty line, a line without an equals
    // sign and one without a key; none of them may disturb the reads below.
    const UserDefaults defaults("# muted by the user\n"
                                "ZQIsDeviceRotationMuted=1\r\n"
                                "\n"
                                "AppleLanguages=zh-TW\n"
                                "no equals sign\n"
                                "=no key\n"
                                "AppleLanguages=zh\n"
                                "Title=a=b\n"
                                "ZQIsDeviceRotationMuted=0\n");
    EXPECT_EQ(defaults.string("ZQIsDeviceRotationMuted"), "0") << "the last line counts";
    // The first equals sign splits the line, so "Title=a=b" has the key "Title" and the value
    // "a=b".
    EXPECT_EQ(defaults.string("Title"), "a=b");
    EXPECT_EQ(defaults.string("Missing"), std::nullopt);
    // Where string() takes the last of the repeated lines, stringArray() gives them all in the
    // order of the text.
    EXPECT_EQ(defaults.stringArray("AppleLanguages"), (std::vector<std::string>{"zh-TW", "zh"}));
    EXPECT_TRUE(defaults.stringArray("Missing").empty());
}

TEST(UserDefaultsTest, TruthValuesAreYesTrueAndNonzeroNumbers)
{
    // Words count in any letter case, and a number is true unless it is zero, so "-2.5" is true.
    // "on" is neither a known word nor a number and reads as false.
    const struct {
        const char* value;
        bool truth;
    } cases[] = {{"YES", true}, {"yes", true}, {"True", true}, {"1", true}, {"-2.5", true}, {"NO", false},
                 {"false", false}, {"0", false}, {"", false}, {"on", false}};
    for (const auto& c : cases)
        EXPECT_EQ(UserDefaults(std::string("Key=") + c.value + "\n").boolean("Key"), c.truth) << c.value;
    EXPECT_FALSE(UserDefaults("").boolean("Key")) << "absent";
}

TEST(UserDefaultsTest, LanguagesNotSetComeFromTheDevice)
{
    DeviceProfile profile;
    profile.preferredLanguages = {"fr-FR", "de"};
    DeviceProfile::install(&profile);
    // The device's list steps in only for an absent key. With "sr" in the text the result is just
    // "sr", not a merge with "fr-FR" and "de".
    EXPECT_EQ(UserDefaults("").stringArray("AppleLanguages"), profile.preferredLanguages);
    EXPECT_EQ(UserDefaults("AppleLanguages=sr\n").stringArray("AppleLanguages"), std::vector<std::string>{"sr"});
    DeviceProfile::install(nullptr);
}

class UserDefaultsDocuments : public ApplicationContainer {
public:
    explicit UserDefaultsDocuments(std::filesystem::path folder) : m_folder(std::move(folder)) {}
    bool rootFolder(std::string& path) const override
    {
        path = m_folder.string();
        return true;
    }

private:
    std::filesystem::path m_folder;
};

// Stands for a process without a documents folder: the false return has to come out of
// preferencesFile() as a failure too.
class UserDefaultsNoDocuments : public ApplicationContainer {
public:
    bool rootFolder(std::string&) const override { return false; }
};

// The only case that reads the process's own file: it is read once.
TEST(UserDefaultsTest, TheProcessReadsThePreferencesBesideTheDocuments)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("UserDefaultsTest-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    UserDefaultsDocuments documents(folder);
    ApplicationContainer::install(&documents);
    std::string path;
    // An ASSERT, because the path is written to below.
    ASSERT_TRUE(UserDefaults::preferencesFile(path));
    EXPECT_EQ(path, (folder / "Preferences").string());
    // The unnamed stream closes at the end of this statement, so the line is on disk before
    // current() reads it. Writing it after the first current() would be too late.
    std::ofstream(path) << "Volume=7\n";
    EXPECT_EQ(UserDefaults::current().string("Volume"), "7");
    UserDefaultsNoDocuments none;
    ApplicationContainer::install(&none);
    EXPECT_FALSE(UserDefaults::preferencesFile(path));
    ApplicationContainer::install(nullptr);
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace host
