/*
 * Finds the user's folders from the environment at each call, without creating them or checking
 * that they exist. Callers go through current, which prefers an installed object over the
 * process's own.
 */
#include "platform/host/folders/UserFolders.h"

#include <atomic>
#include <cstdlib>

namespace host {

namespace {

const UserFolders g_processFolders;
std::atomic<const UserFolders*> g_installed{nullptr};

constexpr const char* kDocumentsInDataFolder = "/vyr/Documents";

// A relative data folder would depend on the current folder: it is not one.
bool absoluteSetting(const char* name, std::string& value)
{
    const char* text = std::getenv(name);
    if (!text || text[0] != '/')
        return false;
    value = text;
    return true;
}

} // namespace

bool UserFolders::applicationSupportFolder(std::string& path) const
{
    if (absoluteSetting("XDG_DATA_HOME", path))
        return true;
    // Reached when XDG_DATA_HOME is unset, empty or relative. With HOME=/home/u the result is
    // /home/u/.local/share, and the documents go to /home/u/.local/share/vyr/Documents.
    if (!absoluteSetting("HOME", path))
        return false;
    path += "/.local/share";
    return true;
}

bool UserFolders::documentsFolder(std::string& path) const
{
    // A local string, so path stays untouched on failure.
    std::string data;
    if (!applicationSupportFolder(data))
        return false;
    path = data + kDocumentsInDataFolder;
    return true;
}

const UserFolders& UserFolders::current()
{
    const UserFolders* folders = g_installed.load(std::memory_order_acquire);
    return folders ? *folders : g_processFolders;
}

void UserFolders::install(const UserFolders* folders)
{
    g_installed.store(folders, std::memory_order_release);
}

} // namespace host
