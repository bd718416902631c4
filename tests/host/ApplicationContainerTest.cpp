/*
 * Checks where the container puts an application's folders, which ids it accepts for a storage
 * folder, how texts are normalised and whether a backup flag stays with a file. The folder tests
 * set environment variables first and then ask the shared container, so its answers have to follow
 * the environment as it stands at that moment. The last test needs a real file, which it makes in
 * the system's temporary folder and removes at the end.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/container/ApplicationContainer.h"
#include "tests/host/ScopedEnvironment.h"

namespace host {
namespace {

using hosttest::ScopedEnvironment;

TEST(ApplicationContainerTest, FoldersLiveInTheContainerInTheUsersDataFolder)
{
    struct Case {
        const char* dataHome;
        const char* home;
        const char* root;  // null: no data folder
    };
    const Case cases[] = {
        {"/data/u", "/home/u", "/data/u/vyr"},
        {nullptr, "/home/u", "/home/u/.local/share/vyr"},
        {"", "/home/u", "/home/u/.local/share/vyr"},
        // A relative data folder is no data folder.
        {"data", "/home/u", "/home/u/.local/share/vyr"},
        {"data", "home", nullptr},
        {nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        ScopedEnvironment dataHome("XDG_DATA_HOME", c.dataHome);
        ScopedEnvironment home("HOME", c.home);
        const ApplicationContainer& container = ApplicationContainer::current();
        const std::string root = c.root ? c.root : "";
        struct Folder {
            bool (ApplicationContainer::*get)(std::string&) const;
            std::string expected;
        };
        const Folder folders[] = {
            {&ApplicationContainer::rootFolder, root},
            {&ApplicationContainer::documentsFolder, root + "/Documents"},
            {&ApplicationContainer::applicationSupportFolder, root + "/Library/Application Support"},
            {&ApplicationContainer::cachesFolder, root + "/Library/Caches"},
            {&ApplicationContainer::temporaryFolder, root + "/tmp"},
        };
        // With a null root the expected strings lack their front part, so they serve only as
        // failure text: the getter's false answer is what counts.
        for (const Folder& folder : folders) {
            std::string path;
            EXPECT_EQ((container.*folder.get)(path), c.root != nullptr) << folder.expected;
            if (c.root) {
                EXPECT_EQ(path, folder.expected);
            }
        }
    }
}

TEST(ApplicationContainerTest, TheStorageFolderIsTheApplicationsOwn)
{
    ScopedEnvironment dataHome("XDG_DATA_HOME", "/data/u");
    struct Case {
        const char* id;
        const char* folder;  // null: refused
    };
    // An accepted id becomes one folder name under the support folder. The empty id and those with
    // dots that climb upwards must answer false.
    const Case cases[] = {
        {"com.example.app", "/data/u/vyr/Library/Application Support/com.example.app/Local Store"},
        {"", nullptr},
        {"..", nullptr},
        {"../../x", nullptr},
    };
    for (const Case& c : cases) {
        std::string path;
        EXPECT_EQ(ApplicationContainer::current().storageFolder(c.id, path), c.folder != nullptr) << c.id;
        if (c.folder) {
            EXPECT_EQ(path, c.folder);
        }
    }
}

TEST(ApplicationContainerTest, TextsComeBackInNormalisationFormC)
{
    struct Case {
        std::string text;
        std::string normalized;
    };
    // An e followed by the combining acute accent, CC 81, becomes the single letter C3 A9. Text
    // already composed stays as it is, and so does text with FF, a byte that UTF-8 never uses.
    const Case cases[] = {
        {"/a/cafe\xCC\x81", "/a/caf\xC3\xA9"},
        {"/a/caf\xC3\xA9", "/a/caf\xC3\xA9"},
        {"", ""},
        {"/bad\xFF", "/bad\xFF"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(normalizedFormC(c.text), c.normalized) << c.text;
}

TEST(ApplicationContainerTest, TheBackupFlagIsKeptWithTheItem)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("container-backup-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string file = (folder / "f").string();
    // The unnamed stream closes at the end of this statement, so the file is complete before its
    // flag is asked for.
    std::ofstream(file) << "x";
    EXPECT_FALSE(isExcludedFromBackup(file));
    EXPECT_TRUE(setExcludedFromBackup(file, true));
    EXPECT_TRUE(isExcludedFromBackup(file));
    EXPECT_TRUE(setExcludedFromBackup(file, false));
    EXPECT_FALSE(isExcludedFromBackup(file));
    // An item that does not exist cannot take the flag, and the call has to say so.
    EXPECT_FALSE(setExcludedFromBackup((folder / "missing").string(), true));
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace host
