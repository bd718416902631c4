/*
 * Checks where UserFolders puts the application support and documents folders for given values of
 * XDG_DATA_HOME and HOME. An absolute XDG_DATA_HOME wins; otherwise .local/share under an absolute
 * HOME is used, and with neither there is no folder. Each case sets both variables first and then
 * asks for both folders.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/host/folders/UserFolders.h"
#include "tests/platform/host/ScopedEnvironment.h"

namespace host {
namespace {

using hosttest::ScopedEnvironment;

TEST(UserFoldersTest, DocumentsLiveInTheUsersDataFolder)
{
    struct Case {
        const char* dataHome;
        const char* home;
        const char* support;  // null: no data folder
        // Null when no folder may be found; otherwise the support folder followed by
        // /vyr/Documents.
        const char* documents;
    };
    const Case cases[] = {
        {"/data/u", "/home/u", "/data/u", "/data/u/vyr/Documents"},
        {nullptr, "/home/u", "/home/u/.local/share", "/home/u/.local/share/vyr/Documents"},
        {"", "/home/u", "/home/u/.local/share", "/home/u/.local/share/vyr/Documents"},
        // A relative data folder is no data folder.
        {"data", "/home/u", "/home/u/.local/share", "/home/u/.local/share/vyr/Documents"},
        {"data", "home", nullptr, nullptr},
        {nullptr, nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        ScopedEnvironment dataHome("XDG_DATA_HOME", c.dataHome);
        ScopedEnvironment home("HOME", c.home);
        std::string support;
        EXPECT_EQ(UserFolders::current().applicationSupportFolder(support), c.support != nullptr);
        if (c.support) {
            EXPECT_EQ(support, c.support);
        }
        std::string path;
        const bool found = UserFolders::current().documentsFolder(path);
        EXPECT_EQ(found, c.documents != nullptr) << (c.dataHome ? c.dataHome : "-") << " " << (c.home ? c.home : "-");
        // A wrong answer about finding is already reported above; this keeps a null expectation
        // out of the comparison.
        if (found && c.documents) {
            EXPECT_EQ(path, c.documents);
        }
    }
}

} // namespace
} // namespace host
