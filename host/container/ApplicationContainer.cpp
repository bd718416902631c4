/*
 * Builds the paths of the application's container folder from the environment and marks items to
 * be left out of backups. The folder methods all start from the virtual rootFolder, so an
 * installed container moves every one of them by overriding that alone. They only compose a path
 * and say whether there was a root; no folder is created. The backup flag is tried as an extended
 * attribute first, with a sidecar file as the fallback for both writing and reading.
 */
#include "host/container/ApplicationContainer.h"

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <vector>

namespace host {

namespace {

const ApplicationContainer g_processContainer;
// Null means that g_processContainer is in use.
std::atomic<const ApplicationContainer*> g_installed{nullptr};

constexpr const char* kContainerInDataFolder = "/vyr";
constexpr const char* kBackupAttribute = "user.vyr.exclude_from_backup";
constexpr const char* kBackupSidecarSuffix = ".exclude_from_backup";

// A relative data folder would depend on the current folder: it is not one.
bool absoluteSetting(const char* name, std::string& value)
{
    const char* text = std::getenv(name);
    if (!text || text[0] != '/')
        return false;
    value = text;
    return true;
}

bool userAttributesRefused(int error)
{
    // Linux answers ENOTSUP where the file system has no such attributes, and EPERM for kinds of
    // item that cannot carry user ones, such as device files.
    return error == ENOTSUP || error == EPERM;
}

std::string sidecarOf(const std::string& path)
{
    return path + kBackupSidecarSuffix;
}

bool exists(const std::string& path)
{
    struct stat status;
    // lstat does not follow a link, so a link whose target is gone still exists here.
    return lstat(path.c_str(), &status) == 0;
}

bool setSidecar(const std::string& path, bool excluded)
{
    const std::string sidecar = sidecarOf(path);
    // A sidecar that was not there counts as removed, so clearing twice succeeds.
    if (!excluded)
        return unlink(sidecar.c_str()) == 0 || errno == ENOENT;
    // Without O_EXCL an existing sidecar opens as well, so setting twice succeeds. Nothing is
    // written, as only its presence counts.
    const int descriptor = open(sidecar.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return false;
    return close(descriptor) == 0;
}

} // namespace

bool ApplicationContainer::rootFolder(std::string& path) const
{
    if (absoluteSetting("XDG_DATA_HOME", path)) {
        path += kContainerInDataFolder;
        return true;
    }
    if (!absoluteSetting("HOME", path))
        return false;
    path += "/.local/share";
    path += kContainerInDataFolder;
    return true;
}

bool ApplicationContainer::folderInRoot(const char* relative, std::string& path) const
{
    // A local root leaves the caller's path untouched on failure.
    std::string root;
    if (!rootFolder(root))
        return false;
    path = root + relative;
    return true;
}

bool ApplicationContainer::documentsFolder(std::string& path) const
{
    return folderInRoot("/Documents", path);
}

bool ApplicationContainer::applicationSupportFolder(std::string& path) const
{
    return folderInRoot("/Library/Application Support", path);
}

bool ApplicationContainer::cachesFolder(std::string& path) const
{
    return folderInRoot("/Library/Caches", path);
}

bool ApplicationContainer::temporaryFolder(std::string& path) const
{
    return folderInRoot("/tmp", path);
}

bool ApplicationContainer::storageFolder(const std::string& applicationId, std::string& path) const
{
    // An id that names a folder elsewhere would put the store outside the container.
    if (applicationId.empty() || applicationId.find('/') != std::string::npos || applicationId == "." ||
        applicationId == "..")
        return false;
    if (!applicationSupportFolder(path))
        return false;
    // With XDG_DATA_HOME at /data and the id "app", this gives "/data/vyr/Library/Application
    // Support/app/Local Store".
    path += "/" + applicationId + "/Local Store";
    return true;
}

const ApplicationContainer& ApplicationContainer::current()
{
    // Acquire pairs with the release in install: a thread that sees the new pointer also sees the
    // container as it was built before.
    const ApplicationContainer* container = g_installed.load(std::memory_order_acquire);
    return container ? *container : g_processContainer;
}

void ApplicationContainer::install(const ApplicationContainer* container)
{
    g_installed.store(container, std::memory_order_release);
}

// Goes from UTF-8 to UTF-16, normalises, and goes back, each step first asking ICU for the length
// and then filling a buffer of that size. 'e' with U+0301, bytes 65 CC 81, is two units, becomes
// the one unit U+00E9 and returns as C3 A9.
std::string normalizedFormC(const std::string& text)
{
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* nfc = unorm2_getNFCInstance(&status);
    if (U_FAILURE(status))
        return text;
    int32_t units = 0;
    status = U_ZERO_ERROR;
    u_strFromUTF8(nullptr, 0, &units, text.data(), static_cast<int32_t>(text.size()), &status);
    // Asking for the length with no buffer ends in the overflow status by design, so only other
    // failures mean the text is not valid.
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status))
        return text;
    std::vector<UChar> source(static_cast<size_t>(units) + 1);
    status = U_ZERO_ERROR;
    u_strFromUTF8(source.data(), units + 1, nullptr, text.data(), static_cast<int32_t>(text.size()), &status);
    if (U_FAILURE(status) || unorm2_isNormalized(nfc, source.data(), units, &status))
        return text;
    status = U_ZERO_ERROR;
    const int32_t normalizedUnits = unorm2_normalize(nfc, source.data(), units, nullptr, 0, &status);
    std::vector<UChar> normalized(static_cast<size_t>(normalizedUnits) + 1);
    status = U_ZERO_ERROR;
    unorm2_normalize(nfc, source.data(), units, normalized.data(), normalizedUnits + 1, &status);
    if (U_FAILURE(status))
        return text;
    int32_t bytes = 0;
    status = U_ZERO_ERROR;
    u_strToUTF8(nullptr, 0, &bytes, normalized.data(), normalizedUnits, &status);
    std::string out(static_cast<size_t>(bytes), '\0');
    status = U_ZERO_ERROR;
    // The extra byte is the string's own terminator, which ICU overwrites with zero.
    u_strToUTF8(out.data(), bytes + 1, nullptr, normalized.data(), normalizedUnits, &status);
    return U_FAILURE(status) ? text : out;
}

bool setExcludedFromBackup(const std::string& path, bool excluded)
{
    if (!exists(path))
        return false;
    const int result = excluded ? setxattr(path.c_str(), kBackupAttribute, "1", 1, 0)
                                : removexattr(path.c_str(), kBackupAttribute);
    // ENODATA means there was no attribute to remove. Clearing must also remove a sidecar, or
    // isExcludedFromBackup would fall back to it and still answer true.
    if (result == 0 || (!excluded && errno == ENODATA))
        return excluded || setSidecar(path, false);
    if (!userAttributesRefused(errno))
        return false;
    return setSidecar(path, excluded);
}

bool isExcludedFromBackup(const std::string& path)
{
    char value = 0;
    // A one-byte attribute decides alone, and the sidecar is not asked. A missing or longer value
    // makes the call fail, which leads to the sidecar.
    if (getxattr(path.c_str(), kBackupAttribute, &value, 1) == 1)
        return value == '1';
    return exists(sidecarOf(path));
}

} // namespace host
