/*
 * Checks the two folder lookups against state the test controls: an installed container for the
 * support folder, and the process's working directory and HOME for the current one. Both are
 * shared by the whole process, so each test puts back what it changed.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "host/container/ApplicationContainer.h"
#include "platform/ios/system/PlatformFolders.h"

namespace vyr {
namespace {

class PlatformFoldersSupport : public host::ApplicationContainer {
public:
    bool rootFolder(std::string& path) const override
    {
        if (!folder)
            return false;
        path = *folder;
        return true;
    }
    // While this is empty, rootFolder() reports failure, which applicationSupportPath() must pass
    // on as nullopt.
    std::optional<std::string> folder;
};

TEST(PlatformFoldersTest, ApplicationSupportIsTheContainersFolder)
{
    PlatformFoldersSupport folders;
    host::ApplicationContainer::install(&folders);
    EXPECT_EQ(PlatformFolders::applicationSupportPath(), std::nullopt);
    folders.folder = "/data/u";
    EXPECT_EQ(PlatformFolders::applicationSupportPath(), "/data/u/Library/Application Support");
    // The container is a local object, so it is uninstalled before it goes out of scope.
    host::ApplicationContainer::install(nullptr);
}

TEST(PlatformFoldersTest, TheRootAsCurrentFolderAnswersTheHomeFolder)
{
    const std::filesystem::path previous = std::filesystem::current_path();
    // The working directory is reported with symbolic links resolved, so the temporary path must
    // be resolved too or the comparison could fail.
    const std::filesystem::path temporary = std::filesystem::canonical(std::filesystem::temp_directory_path());
    const char* home = std::getenv("HOME");
    // The text is copied because the setenv below may invalidate the pointer getenv returned.
    const std::string savedHome = home ? home : "";
    ASSERT_EQ(setenv("HOME", "/home/u", 1), 0);

    ASSERT_EQ(chdir(temporary.c_str()), 0);
    EXPECT_EQ(PlatformFolders::currentDirectoryPath(), temporary.string());
    ASSERT_EQ(chdir("/"), 0);
    EXPECT_EQ(PlatformFolders::currentDirectoryPath(), "/home/u");
    ASSERT_EQ(unsetenv("HOME"), 0);
    EXPECT_EQ(PlatformFolders::currentDirectoryPath(), "/") << "without a home folder the root stays";

    ASSERT_EQ(chdir(previous.c_str()), 0);
    // HOME is unset at this point, so there is something to restore only if it existed before.
    ASSERT_EQ(home ? setenv("HOME", savedHome.c_str(), 1) : 0, 0);
}

} // namespace
} // namespace vyr
