#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/host/folders/UserFolders.h"

namespace host {
namespace {

// Sets or clears an environment variable for a scope, then puts it back.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        EXPECT_EQ(value ? setenv(name, value, 1) : unsetenv(name), 0);
    }
    ~ScopedEnvironment() { EXPECT_EQ(m_old ? setenv(m_name, m_old->c_str(), 1) : unsetenv(m_name), 0); }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

TEST(UserFoldersTest, DocumentsLiveInTheUsersDataFolder)
{
    struct Case {
        const char* dataHome;
        const char* home;
        const char* support;  // null: no data folder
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
        if (found && c.documents) {
            EXPECT_EQ(path, c.documents);
        }
    }
}

} // namespace
} // namespace host
